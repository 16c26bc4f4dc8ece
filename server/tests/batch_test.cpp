// The database writer on its own: writes that wait together share one transaction, and one that
// fails there is left out while the others are stored.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <set>
#include <thread>

#include "backend.h"
#include "db.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

// Keeps the database's writers waiting while it lives: an open write transaction from outside.
class WriteLock {
  public:
    WriteLock(Backend backend, const std::filesystem::path& file, const std::string& uri) {
        if (backend == Backend::sqlite) {
            sqlite3_open(file.c_str(), &sqlite_);
            sqlite3_exec(sqlite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        } else {
            postgres_ = PQconnectdb(uri.c_str());
            PQclear(PQexec(postgres_, "BEGIN; LOCK TABLE tip_alerts IN EXCLUSIVE MODE"));
        }
    }
    ~WriteLock() {
        if (sqlite_) {
            sqlite3_exec(sqlite_, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(sqlite_);
        }
        if (postgres_) {
            PQclear(PQexec(postgres_, "COMMIT"));
            PQfinish(postgres_);
        }
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

  private:
    sqlite3* sqlite_ = nullptr;
    PGconn* postgres_ = nullptr;
};

class Batch : public BackendTest {};
INSTANTIATE_TEST_SUITE_P(Both, Batch, bothBackends, backendName);

TEST_P(Batch, AWriteThatFailsIsLeftOutAndTheOthersAreStored) {
    TempDir dir;
    const auto& store = this->store(dir.path());
    const auto file = dir.path() / "zandvoeter.sqlite";
    std::string error;
    auto db = GetParam() == Backend::sqlite ? Db::open(file, error) : Db::openPostgres(store.uri(), error);
    ASSERT_TRUE(db) << error;
    const std::string alert = "INSERT INTO tip_alerts(received_at, titel, uitgave) VALUES ('nu', ?, 13)";
    // A picture of an illustration that does not exist breaks the foreign key.
    const std::string orphan =
        "INSERT INTO uploads(illu_id, size, file_name, bytes, received_at) VALUES (?, 'k', 'x.jpg', 1, 'nu')";
    std::vector<DbWrite> results(7);
    {
        const WriteLock lock(GetParam(), file, store.uri());
        // The first is taken by the writer, which then waits for the lock; the rest queue behind
        // it and go into the next transaction together.
        db->submit(alert, {std::string("eerste")}, [&](DbWrite w) { results[0] = w; });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (std::size_t i = 1; i < results.size(); ++i) {
            if (i == 3)
                db->submit(orphan, {std::int64_t{999}}, [&, i](DbWrite w) { results[i] = w; });
            else
                db->submit(alert, {"tip " + std::to_string(i)}, [&, i](DbWrite w) { results[i] = w; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    db->waitUntilWritten();
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].outcome, i == 3 ? DbWrite::Outcome::failed : DbWrite::Outcome::stored) << i;
    const auto totals = db->writerTotals();
    EXPECT_EQ(totals.batches, 2u);
    EXPECT_EQ(totals.writes, results.size());
    db.reset();
    EXPECT_EQ(store.countRows("tip_alerts"), 6);
    EXPECT_EQ(store.countRows("uploads"), 0);
}

// Rows of one insert are joined into a few statements; a row at fault fails alone, whichever
// statement it was joined into, and every other row is stored once.
TEST_P(Batch, JoinedRowsAreStoredOnceAndARowAtFaultFailsAlone) {
    TempDir dir;
    const auto& store = this->store(dir.path());
    const auto file = dir.path() / "zandvoeter.sqlite";
    std::string error;
    auto db = GetParam() == Backend::sqlite ? Db::open(file, error) : Db::openPostgres(store.uri(), error);
    ASSERT_TRUE(db) << error;
    static constexpr RowInsert alert{"INSERT INTO tip_alerts(received_at, titel, uitgave) VALUES ", 3};
    // The 90 rows make statements of 64, 4, 1 and 1 rows before the plain write among them and of 16
    // and 4 after it; the rows at fault are in one of 64, one of 1 and one of 4.
    constexpr std::size_t rows = 91, plain = 70;
    const std::set<std::size_t> atFault{5, 69, 88};  // uitgave may not be empty
    std::vector<DbWrite> results(rows);
    {
        const WriteLock lock(GetParam(), file, store.uri());
        db->submit("INSERT INTO tip_alerts(received_at, titel, uitgave) VALUES ('nu', 'eerste', 13)", {},
                   [](DbWrite) {});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (std::size_t i = 0; i < rows; ++i) {
            const auto done = [&, i](DbWrite w) { results[i] = w; };
            if (i == plain) {
                db->submit("INSERT INTO tip_alerts(received_at, titel, uitgave) VALUES ('nu', 'los', 13)", {},
                           done);
                continue;
            }
            std::vector<DbValue> row{std::string("nu"), "tip " + std::to_string(i), std::int64_t{13}};
            if (atFault.contains(i)) row[2] = std::monostate{};
            db->submitRow(alert, std::move(row), done);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    db->waitUntilWritten();
    for (std::size_t i = 0; i < rows; ++i)
        EXPECT_EQ(results[i].outcome,
                  atFault.contains(i) ? DbWrite::Outcome::failed : DbWrite::Outcome::stored)
            << i;
    EXPECT_EQ(db->writerTotals().batches, 2u);
    db.reset();
    EXPECT_EQ(store.countRows("tip_alerts"), static_cast<long long>(1 + rows - atFault.size()));
    EXPECT_EQ(store.countRows("tip_alerts", "titel = 'tip 3'"), 1);
    EXPECT_EQ(store.countRows("tip_alerts", "titel = 'tip 5'"), 0);
}

// Two servers on one database, each checking that a tip is new before it stores it, at the same
// moment: the database lets only one of them see it as new.
TEST(Batch, ChecksBeforeAWriteHoldAcrossServersOnOneDatabase) {
    TempDir dir;
    const Store store(Backend::postgres, dir.path());
    std::string error;
    auto one = Db::openPostgres(store.uri(), error);
    auto other = Db::openPostgres(store.uri(), error);
    ASSERT_TRUE(one && other) << error;
    const std::string once =
        "INSERT INTO tip_alerts(received_at, titel, uitgave) SELECT 'nu', ?, 13 "
        "WHERE NOT EXISTS (SELECT 1 FROM tip_alerts WHERE titel = ?)";
    const std::vector<DbValue> tip{std::string("Boom op de weg"), std::string("Boom op de weg")};
    DbWrite first, second;
    {
        // Both writers wait for the lock with the check still to come, then run it together.
        const WriteLock lock(Backend::postgres, {}, store.uri());
        one->submit(once, tip, [&](DbWrite w) { first = w; });
        other->submit(once, tip, [&](DbWrite w) { second = w; });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    one->waitUntilWritten();
    other->waitUntilWritten();
    EXPECT_EQ(first.outcome, DbWrite::Outcome::stored);
    EXPECT_EQ(second.outcome, DbWrite::Outcome::stored);
    EXPECT_EQ(store.countRows("tip_alerts"), 1);
}

}  // namespace
}  // namespace zdv::server::testing
