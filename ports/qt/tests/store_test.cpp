/*
 * Checks that a SecretStore keeps its values across instances, hides them on disk and survives
 * damage to its files. The tests write through one instance, let it go, and read through a new one
 * on the same directory, so that the values must come from disk. The damage cases edit the data or
 * key file directly between those two steps. They rely on the data file's layout of one line per
 * value: the name in base64, a space, then the sealed value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "ports/qt/secret_store.h"

namespace {

using qtport::SecretStore;

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const std::string& path, const QByteArray& bytes) {
    QFile f(QString::fromStdString(path));
    // A failed ASSERT leaves only this helper; the calling test runs on, already marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(SecretStore, ValuesWrittenInOneRunAreReadInTheNext) {
    QTemporaryDir dir;
    const std::string email = "jan@voorbeeld.example";
    {
        SecretStore s(dir.path().toStdString());
        s.set("tipnaam", "Jan");
        s.set("tipemail", email);
        s.set("leeg", "");
        // After the removal the value must be absent, which get() tells apart from an empty
        // string.
        s.remove("leeg");
    }
    SecretStore again(dir.path().toStdString());
    EXPECT_EQ(again.get("tipnaam"), "Jan");
    EXPECT_EQ(again.get("tipemail"), email);
    EXPECT_EQ(again.get("leeg"), std::nullopt);
    EXPECT_EQ(again.get("AppGUID"), std::nullopt);
    EXPECT_FALSE(readAll(again.dataPath()).contains(QByteArray::fromStdString(email)));
    struct stat st {};
    ASSERT_EQ(::stat(again.keyPath().c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SecretStore, BinaryValuesKeepEveryByte) {
    QTemporaryDir dir;
    // The length is given because the text holds a zero byte, where the string would otherwise end
    // after "a". The newline matters too, as the data file is split into lines.
    const std::string bytes("a\0b\nc\xFF", 6);
    SecretStore(dir.path().toStdString()).set("bin", bytes);
    EXPECT_EQ(SecretStore(dir.path().toStdString()).get("bin"), bytes);
}

struct Damage {
    const char* what;
    std::function<void(const SecretStore&)> apply;
    // Tells whether AppGUID must still be readable; tipnaam must be lost in every case.
    bool othersSurvive;  // false: every value is gone (and reads as absent)
};

// Flips a byte inside the sealed part of the line for "tipnaam".
void flipInTipnaam(const SecretStore& s) {
    QByteArray data = readAll(s.dataPath());
    const QByteArray name = QByteArray("tipnaam").toBase64() + ' ';
    const auto at = data.indexOf(name);
    ASSERT_GE(at, 0);
    // The name takes 12 base64 characters and the space one, so this is the character 23 places
    // after the start of the line.
    const auto i = at + name.size() + 10;
    // The new character always differs from the old one and stays within the base64 alphabet.
    data[i] = data[i] == 'A' ? 'B' : 'A';
    writeAll(s.dataPath(), data);
}

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, ReadsAsEmptyAndKeepsTheRest) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString();
    {
        SecretStore s(path);
        s.set("AppGUID", "0123456789abcdef0123456789abcdef0123");
        s.set("tipnaam", "Jan");
        // The damage is done while s is still open, so closing s must not write the old values
        // back.
        GetParam().apply(s);
    }
    SecretStore s(path);  // must not crash
    EXPECT_EQ(s.get("tipnaam"), std::nullopt);
    if (GetParam().othersSurvive) {
        EXPECT_EQ(s.get("AppGUID"), "0123456789abcdef0123456789abcdef0123");
    } else {
        EXPECT_EQ(s.get("AppGUID"), std::nullopt);
    }
    // The store goes on working after the damage.
    s.set("tipnaam", "Piet");
    // A third instance proves that the new value reached the disk and can be opened with the key
    // now stored there.
    SecretStore after(path);
    EXPECT_EQ(after.get("tipnaam"), "Piet");
    if (GetParam().othersSurvive) {
        EXPECT_EQ(after.get("AppGUID"), "0123456789abcdef0123456789abcdef0123");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStore,
    ::testing::Values(
        Damage{"one value flipped", flipInTipnaam, true},
        Damage{"garbage lines around it",
               [](const SecretStore& s) {
                   flipInTipnaam(s);
                   writeAll(s.dataPath(),
                            "\x01\x02 garbage\nno-space\n" + readAll(s.dataPath()) + "\xFF\xFE\n");
               },
               true},
        Damage{"file cut in the middle",
               [](const SecretStore& s) {
                   // Keeps 20 characters from the start of the name: 12 of name, the space and 7
                   // of the sealed value. AppGUID can survive only because its line comes first.
                   QByteArray data = readAll(s.dataPath());
                   writeAll(s.dataPath(), data.left(data.indexOf(QByteArray("tipnaam").toBase64()) + 20));
               },
               true},
        Damage{"value moved to another key",
               [](const SecretStore& s) {
                   QByteArray data = readAll(s.dataPath());
                   const QList<QByteArray> lines = data.split('\n');
                   // Puts AppGUID's sealed value, itself undamaged, on tipnaam's line. It must not
                   // open there, so a sealed value has to be tied to its name.
                   QByteArray guidBox, out;
                   for (const auto& l : lines)
                       if (l.startsWith(QByteArray("AppGUID").toBase64())) guidBox = l.split(' ').value(1);
                   for (const auto& l : lines) {
                       if (l.startsWith(QByteArray("tipnaam").toBase64()))
                           out += QByteArray("tipnaam").toBase64() + ' ' + guidBox + '\n';
                       else if (!l.isEmpty())
                           out += l + '\n';
                   }
                   writeAll(s.dataPath(), out);
               },
               true},
        Damage{"random bytes", [](const SecretStore& s) { writeAll(s.dataPath(), QByteArray(300, '\x9C')); },
               false},
        Damage{"key file lost",
               [](const SecretStore& s) { QFile::remove(QString::fromStdString(s.keyPath())); }, false},
        Damage{"key file short", [](const SecretStore& s) { writeAll(s.keyPath(), "kort"); }, false}),
    [](const auto& info) {
        std::string n = info.param.what;
        // Test names allow only letters, digits and underscores: "key file lost" becomes
        // "key_file_lost".
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

}  // namespace
