#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>

#include "ports/common/sqlite_kept_copies.h"

namespace {

using ports::SqliteKeptCopies;

struct Files {
    QTemporaryDir dir;
    std::vector<std::string> log;
    [[nodiscard]] std::string path() const { return dir.filePath("kept.sqlite").toStdString(); }
    SqliteKeptCopies open(std::int64_t maxBytes = SqliteKeptCopies::kMaxBytes) {
        return SqliteKeptCopies(path(), maxBytes, [this](const std::string& line) { log.push_back(line); });
    }
};

platform::KeptCopy copy(const std::string& key, std::size_t bytes, double at) {
    return {key, std::string(bytes, 'x'), "application/rss+xml", at};
}

void sql(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(KeptCopies, WhatIsKeptIsFoundByTheNextStartEachKeyOnce) {
    Files f;
    {
        auto kept = f.open();
        ASSERT_TRUE(kept.keep({copy("editie", 10, 1000), {"a", "<rss/>", "text/xml", 2000}}));
        ASSERT_TRUE(kept.keep({{"a", "<rss>2</rss>", "application/xml", 3000}}));
    }
    auto kept = f.open();
    EXPECT_TRUE(f.log.empty());
    const auto a = kept.find("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, "<rss>2</rss>");
    EXPECT_EQ(a->contentType, "application/xml");
    EXPECT_EQ(a->fetchedMs, 3000);
    EXPECT_EQ(kept.find("editie")->bytes.size(), 10U);
    EXPECT_FALSE(kept.find("b"));
    EXPECT_EQ(kept.keys(""), (std::vector<std::string>{"editie", "a"}));
    kept.drop("editie");
    EXPECT_EQ(kept.keys(""), (std::vector<std::string>{"a"}));
}

// A file that cannot be trusted is dropped with a log line, and the new one works.
TEST(KeptCopies, ADamagedForeignOrOlderFileIsDroppedAndBegunAnew) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* why;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& p) { std::ofstream(p) << std::string(8192, 'k') << "no sqlite here"; },
         "file"},
        {"another program's",
         [](const std::string& p) { sql(p, "CREATE TABLE items(id INTEGER); INSERT INTO items VALUES(1);"); },
         "another program's file"},
        {"an older layout",
         [](const std::string& p) {
             sql(p, "CREATE TABLE copies(key TEXT, bytes BLOB); PRAGMA application_id=1514427979;");
         },
         "layout 0, not 2"},
        {"a damaged page",
         [](const std::string& p) {
             {
                 SqliteKeptCopies kept(p, SqliteKeptCopies::kMaxBytes, [](const std::string&) {});
                 for (int i = 0; i < 20; ++i) kept.keep({copy("k" + std::to_string(i), 3000, i)});
             }
             std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4096);
             file << std::string(4096, '\x5A');
         },
         "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        c.make(f.path());
        auto kept = f.open();
        ASSERT_EQ(f.log.size(), 1U);
        EXPECT_NE(f.log[0].find("dropped"), std::string::npos) << f.log[0];
        EXPECT_NE(f.log[0].find(c.why), std::string::npos) << f.log[0];
        EXPECT_TRUE(kept.usable());
        EXPECT_FALSE(kept.find("k3"));
        EXPECT_TRUE(kept.keep({copy("a", 5, 1)}));
        EXPECT_TRUE(kept.find("a"));
        auto again = f.open();
        EXPECT_EQ(f.log.size(), 1U) << "the new file is trusted";
        EXPECT_TRUE(again.find("a"));
    }
}

// The file may grow to twice the bound; a refresh that needs more fails as on a full disk and
// leaves what was kept before.
TEST(KeptCopies, AFullDiskKeepsNothingOfTheRefreshAndLosesNothingKeptBefore) {
    Files f;
    auto kept = f.open(64 * 1024);
    ASSERT_TRUE(kept.keep({copy("a", 1000, 1)}));
    EXPECT_FALSE(kept.keep({copy("b", 1000, 2), copy("groot", 1024 * 1024, 2)}));
    ASSERT_EQ(f.log.size(), 1U);
    EXPECT_NE(f.log[0].find("not kept"), std::string::npos) << f.log[0];
    EXPECT_TRUE(kept.find("a"));
    EXPECT_FALSE(kept.find("b"));
    EXPECT_TRUE(kept.keep({copy("c", 1000, 3)}));
}

// The oldest copies go once the bytes pass the bound; exactly at the bound all stay.
TEST(KeptCopies, TheOldestGoWhenTheBoundIsPassed) {
    // Each copy counts its bytes and its key: 999 + 1.
    const std::int64_t bound = 3000;
    struct Case {
        std::size_t last;
        std::vector<std::string> left;
    };
    const Case cases[] = {{999, {"a", "b", "c"}}, {1000, {"b", "c"}}};
    for (const auto& c : cases) {
        Files f;
        auto kept = f.open(bound);
        ASSERT_TRUE(kept.keep({copy("a", 999, 1)}));
        ASSERT_TRUE(kept.keep({copy("b", 999, 2)}));
        ASSERT_TRUE(kept.keep({copy("c", c.last, 3)}));
        EXPECT_EQ(kept.keys(""), c.left) << c.last;
        EXPECT_LE(kept.bytesKept(), bound);
    }
}

// The reader's own input is counted in the bound but never pushed out by newer copies: the
// paper's copies go around it, whatever their age, and it stays across a new start.
TEST(KeptCopies, AHeldCopyStaysWhenTheBoundIsPassedAndTheOthersMakeRoom) {
    const std::int64_t bound = 3000;
    struct Case {
        std::size_t last;  // the newest copy's bytes (and its key's one)
        std::vector<std::string> left;
    };
    // Held 999 + 1, then the newest: at the bound the newer "b" stays, one byte over it goes.
    const Case cases[] = {{999, {"tip", "b", "c"}}, {1000, {"tip", "c"}}, {2999, {"tip"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        Files f;
        {
            auto kept = f.open(bound);
            auto tip = copy("tip", 997, 1);
            tip.held = true;
            ASSERT_TRUE(kept.keep({tip}));
            ASSERT_TRUE(kept.keep({copy("b", 999, 2)}));
            ASSERT_TRUE(kept.keep({copy("c", c.last, 3)}));
        }
        auto kept = f.open(bound);
        EXPECT_EQ(kept.keys(""), c.left);
        ASSERT_TRUE(kept.find("tip"));
        EXPECT_TRUE(kept.find("tip")->held);
        if (const auto newest = kept.find("c")) {
            EXPECT_FALSE(newest->held);
        }
    }
}

// A file of the layout before held copies keeps what it had; the rows are copies that may go.
TEST(KeptCopies, AFileOfTheLayoutBeforeHeldCopiesKeepsItsRows) {
    Files f;
    sql(f.path(),
        "CREATE TABLE copies(key TEXT PRIMARY KEY, bytes BLOB NOT NULL, content_type TEXT NOT NULL,"
        " fetched REAL NOT NULL, size INTEGER NOT NULL);"
        "INSERT INTO copies VALUES('tip/bewaard', 'titel=Boom', 'application/x-www-form-urlencoded', 5, 21);"
        "PRAGMA application_id=1514427979; PRAGMA user_version=1;");
    {
        auto kept = f.open();
        EXPECT_TRUE(f.log.empty()) << f.log.front();
        const auto tip = kept.find("tip/bewaard");
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->bytes, "titel=Boom");
        EXPECT_FALSE(tip->held);
        auto held = copy("h", 3, 6);
        held.held = true;
        EXPECT_TRUE(kept.keep({held}));
    }
    auto again = f.open();
    EXPECT_TRUE(f.log.empty()) << "the new layout is trusted";
    EXPECT_TRUE(again.find("h")->held);
}

}  // namespace
