// The tables both back ends make at start, and how an older database is brought up to date.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "backend.h"
#include "pg_connection.h"
#include "schema.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

TEST(Schema, BothBackEndsHoldTheSameTablesAndColumns) {
    TempDir dir;
    const Store sqlite(Backend::sqlite, dir.path() / "a");
    const Store postgres(Backend::postgres, dir.path() / "b");
    { ServerProcess a(sqlite), b(postgres); }
    // Joining each table with its own column list gives one row per column. Sorting by table and
    // then by position means that a different column order fails the comparison too, not just a
    // missing name.
    const auto sqliteColumns = sqlite.rows(
        "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' "
        "ORDER BY m.name, p.cid");
    const auto postgresColumns = postgres.rows(
        "SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = 'public' "
        "ORDER BY table_name, ordinal_position");
    // Two empty results would compare equal, so this keeps the next check from passing on nothing.
    EXPECT_FALSE(sqliteColumns.empty());
    EXPECT_EQ(sqliteColumns, postgresColumns);
    // Each back end's schema is written in its own words: the types must still say the same.
    const auto sqliteTypes = sqlite.rows(
        "SELECT m.name, p.name, CASE p.type WHEN 'INTEGER' THEN 'bigint' WHEN 'TEXT' THEN 'text' "
        "WHEN 'BLOB' THEN 'bytea' ELSE p.type END, p.\"notnull\" OR p.pk > 0 FROM sqlite_master m, "
        "pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name <> 'schema_version' "
        "ORDER BY m.name, p.cid");
    // PostgreSQL makes primary key columns NOT NULL by itself, while SQLite's table info reports
    // only a declared NOT NULL; hence the pk test in the other query. An INTEGER PRIMARY KEY thus
    // has to come out as bigint and 1 on both sides. A SQLite type without a mapping above passes
    // through unchanged and has to match the PostgreSQL name as it is.
    const auto postgresTypes = postgres.rows(
        "SELECT table_name, column_name, data_type, CASE is_nullable WHEN 'NO' THEN 1 ELSE 0 END "
        "FROM information_schema.columns WHERE table_schema = 'public' AND table_name <> 'schema_version' "
        "ORDER BY table_name, ordinal_position");
    EXPECT_EQ(sqliteTypes, postgresTypes);
    // Comparing the whole result with a one-element list also demands that the version table holds
    // exactly one row.
    const std::vector<std::string> version{std::to_string(schemaVersion())};
    EXPECT_EQ(sqlite.rows("SELECT version FROM schema_version"), version);
    EXPECT_EQ(postgres.rows("SELECT version FROM schema_version"), version);
}

// A data folder from before the version table: its rows stay, and the later columns are added.
TEST(Schema, AnOlderSqliteDatabaseIsBroughtUpToDate) {
    // The old database is built by hand before any server runs: no version table, no registered_at
    // on illustrations and no data on uploads. Starting a server on that folder has to add them,
    // and the request that follows shows that new rows can be written afterwards.
    TempDir dir;
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "zandvoeter.sqlite").c_str(), &old), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  old,
                  "CREATE TABLE illustrations (id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, tcode "
                  "TEXT NOT NULL, beschrijving TEXT NOT NULL, b_url TEXT NOT NULL, gebruiker TEXT NOT "
                  "NULL, partner TEXT NOT NULL, uitgave INTEGER NOT NULL, smallpic TEXT, largepic TEXT);"
                  "CREATE TABLE uploads (illu_id INTEGER NOT NULL REFERENCES illustrations(id), size "
                  "TEXT NOT NULL, file_name TEXT NOT NULL, bytes INTEGER NOT NULL, received_at TEXT NOT "
                  "NULL, PRIMARY KEY (illu_id, size));"
                  "INSERT INTO illustrations VALUES (1, 'toen', '0.5', 'B', '', '0', '13', 13, NULL, NULL);"
                  "INSERT INTO uploads VALUES (1, 'k', 'img_1k_.jpg', 200, 'toen');",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the server starts, so that this connection is not holding the file during the
    // upgrade.
    sqlite3_close(old);
    const Store db(Backend::sqlite, dir.path());
    {
        ServerProcess server(db);
        EXPECT_EQ(server.client()
                      .Post("/content_save.php", "sendRequest=illu_basis&tcode=0.6&uitgave=13",
                            "application/x-www-form-urlencoded")
                      ->status,
                  200);
    }
    // The old row keeps its tcode and has NULL in the added column, giving 0.5|1. The row
    // registered through the server has a value there, giving 0.6|0.
    EXPECT_EQ(db.rows("SELECT tcode, registered_at IS NULL FROM illustrations ORDER BY id"),
              (std::vector<std::string>{"0.5|1", "0.6|0"}));
    // The old upload survives with its new data column empty, since the table had no picture bytes
    // to carry over.
    EXPECT_EQ(db.rows("SELECT illu_id, data IS NULL FROM uploads"), std::vector<std::string>{"1|1"});
    EXPECT_EQ(db.rows("SELECT version FROM schema_version"),
              std::vector<std::string>{std::to_string(schemaVersion())});
}

// A question mark inside quotes must stay as it is and use up no number: after 'wat?' the next
// placeholder is $2, not $3. The doubled quote in 'it''s?' does not end the text, so the first
// real placeholder there is still $1.
TEST(Schema, PlaceholdersAreNumberedForPostgresOutsideQuotedText) {
    const struct {
        const char* sql;
        const char* numbered;
    } cases[] = {
        {"SELECT 1", "SELECT 1"},
        {"INSERT INTO t(a, b) VALUES (?, ?)", "INSERT INTO t(a, b) VALUES ($1, $2)"},
        {"SELECT ? WHERE x = 'wat?' AND y = ?", "SELECT $1 WHERE x = 'wat?' AND y = $2"},
        {"SELECT 'it''s?', ?", "SELECT 'it''s?', $1"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberedPlaceholders(c.sql), c.numbered) << c.sql;
}

}  // namespace
}  // namespace zdv::server::testing
