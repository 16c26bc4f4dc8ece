/*
 * Keeps named secrets in one file, each sealed on its own with a key held in a second file.
 * Construction loads the key and then the sealed values; from then on the map in memory is the
 * working copy, and a value is opened only when get() asks for it. set() and remove() change the
 * map and then write the whole file again. A key is generated by the first set() when none was
 * loaded, so reading alone creates no key.
 */
#include "ports/qt/secret_store.h"

#include <sodium.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdlib>

namespace qtport {

namespace {

// The header sizes key_ with a plain 32; the build stops here if libsodium's key size differs.
static_assert(crypto_secretbox_KEYBYTES == 32);

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray toBytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}
std::string fromBytes(const QByteArray& b) {
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// The key name is sealed with the value, so a value moved to another key does not open.
std::string plainFor(const std::string& key, const std::string& value) {
    // The zero byte marks where the name ends: "a" with "bc" and "ab" with "c" would otherwise
    // give the same text.
    return key + '\0' + value;
}

}  // namespace

std::string SecretStore::defaultDir() {
    if (const char* env = std::getenv("ZDV_DATA_DIR"); env && *env) return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

SecretStore::SecretStore(std::string dir) : dir_(std::move(dir)) {
    if (sodium_init() < 0) return;
    QDir().mkpath(QString::fromStdString(dir_));
    QFile::setPermissions(QString::fromStdString(dir_),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ready_ = loadKey();
    // Runs without a key too: save() writes out the whole map, so entries that cannot be opened
    // now still survive the next set().
    loadValues();
}

SecretStore::~SecretStore() {
    sodium_memzero(key_.data(), key_.size());
}

bool SecretStore::loadKey() {
    QFile f(QString::fromStdString(keyPath()));
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Asks for one byte more than a key holds, so a file that is too long yields 33 bytes and is
    // refused like a short one.
    const QByteArray k = f.read(static_cast<qint64>(key_.size()) + 1);
    if (k.size() != static_cast<qsizetype>(key_.size())) return false;
    std::copy(k.begin(), k.end(), key_.begin());
    // permissions() also reports the current user's own rights, so those flags are allowed; any
    // other flag narrows the file to its owner.
    if (f.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) {
        f.setPermissions(kOwnerOnly);
    }
    return true;
}

// A key is made only when a value is first written. A key file that cannot be read is replaced:
// the values it sealed could not be opened anyway.
bool SecretStore::ensureKey() {
    if (ready_) return true;
    if (sodium_init() < 0) return false;
    crypto_secretbox_keygen(key_.data());
    const QString path = QString::fromStdString(keyPath());
    // NewOnly below refuses an existing file, so the old one has to go first. The new file gets
    // its permissions as it is created.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) return false;
    const auto n = f.write(reinterpret_cast<const char*>(key_.data()), static_cast<qint64>(key_.size()));
    if (n != static_cast<qint64>(key_.size()) || !f.flush()) return false;
    // Set only after the full key has been written and flushed, so set() seals nothing with a key
    // that failed to reach the file.
    ready_ = true;
    return true;
}

// One line per value: base64 of the key name, a space, base64 of nonce and ciphertext. Lines
// that do not parse are skipped.
void SecretStore::loadValues() {
    QFile f(QString::fromStdString(dataPath()));
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray all = f.readAll();
    for (const QByteArray& line : all.split('\n')) {
        const auto parts = line.trimmed().split(' ');
        if (parts.size() != 2) continue;
        auto name = QByteArray::fromBase64Encoding(parts[0], QByteArray::AbortOnBase64DecodingErrors);
        auto box = QByteArray::fromBase64Encoding(parts[1], QByteArray::AbortOnBase64DecodingErrors);
        if (!name || !box || name.decoded.isEmpty()) continue;
        // The box is not checked here; get() tests its length and seal. If a name occurs twice,
        // the later line wins.
        sealed_[fromBytes(name.decoded)] = fromBytes(box.decoded);
    }
}

void SecretStore::save() const {
    QSaveFile f(QString::fromStdString(dataPath()));
    if (!f.open(QIODevice::WriteOnly)) return;
    f.setPermissions(kOwnerOnly);
    for (const auto& [name, box] : sealed_) {
        f.write(toBytes(name).toBase64() + ' ' + toBytes(box).toBase64() + '\n');
    }
    // QSaveFile replaces the old file only at this point, so a run that stops earlier leaves the
    // previous values in place.
    f.commit();
}

std::optional<std::string> SecretStore::get(const std::string& key) const {
    if (!ready_) return std::nullopt;
    auto it = sealed_.find(key);
    if (it == sealed_.end()) return std::nullopt;
    const std::string& box = it->second;
    constexpr std::size_t head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (box.size() < head) return std::nullopt;
    // For key "pin" and value "1234" the plain text is 3 + 1 + 4 = 8 bytes and the box 24 + 16 + 8
    // = 48; taking off the 40 of head gives 8 again.
    std::string plain(box.size() - head, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
    const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher,
                                   box.size() - crypto_secretbox_NONCEBYTES, nonce, key_.data()) != 0) {
        return std::nullopt;
    }
    const std::string prefix = key + '\0';
    if (plain.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string value = plain.substr(prefix.size());
    sodium_memzero(plain.data(), plain.size());
    return value;
}

void SecretStore::set(const std::string& key, const std::string& bytes) {
    if (key.empty() || !ensureKey()) return;
    std::string plain = plainFor(key, bytes);
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not be used twice with one key, so each write draws a new one, also when the
    // same value is set again.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key_.data());
    sodium_memzero(plain.data(), plain.size());
    sealed_[key] = std::move(box);
    save();
}

void SecretStore::remove(const std::string& key) {
    if (sealed_.erase(key) > 0) save();
}

}  // namespace qtport
