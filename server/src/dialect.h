#pragma once

#include <array>
#include <cstddef>

namespace zdv::server {

// Which back end a connection speaks.
enum class Dialect { sqlite, postgres };

// One change of the schema: a script, or a column added to a table where it is missing. Each
// back end writes every step in its own words; step n of one is step n of the other.
struct SchemaStep {
    const char* script = nullptr;
    const char* table = nullptr;  // or: ADD COLUMN column type to table
    const char* column = nullptr;
    const char* type = nullptr;
};

// Steps in the newest schema. Never change a step that has shipped: add one, to both back ends.
inline constexpr std::size_t schemaSteps = 8;
using Schema = std::array<SchemaStep, schemaSteps>;

// Everything that differs between the back ends, one type each; the code that opens, migrates and
// writes takes its words from here, so that nothing else asks which back end it runs on.
struct SqliteDialect {
    static constexpr Dialect tag = Dialect::sqlite;
    // WAL keeps readers off the writer's back; FULL sync so that a reply is only sent for a report
    // that is on disk.
    static constexpr std::array writerSettings{"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;",
                                               "PRAGMA foreign_keys=ON;"};
    static constexpr const char* readerSettings = "PRAGMA query_only=ON;";
    // Checkpoints are the server's own (Checkpointer), on a connection of their own.
    static constexpr const char* checkpointerSettings = "PRAGMA synchronous=FULL;";
    // One reader is never held long: reads of a local file take microseconds.
    static constexpr int readConnections = 1;
    // Takes the write lock at once, so that a batch cannot fail halfway on a lock.
    static constexpr const char* beginWrite = "BEGIN IMMEDIATE";
    static constexpr const char* beginMigration = "BEGIN IMMEDIATE;";
    static constexpr const char* columnExists = "SELECT 1 FROM pragma_table_info(?) WHERE name = ?";
    // Pictures are files beside the database file.
    static constexpr bool picturesInDatabase = false;
    static const Schema schema;  // schema_sqlite.cpp
};

struct PostgresDialect {
    static constexpr Dialect tag = Dialect::postgres;
    // No request waits without end on a stuck statement.
    static constexpr const char* sessionSettings = "SET statement_timeout = '15s'";
    static constexpr int readConnections = 4;
    // Serializable: servers on one database each write their batches one at a time, and a batch
    // that read what another server's batch wrote meanwhile (a resend check, say) clashes and is
    // written again, so the servers together behave as one writer, as on SQLite.
    static constexpr const char* beginWrite = "BEGIN ISOLATION LEVEL SERIALIZABLE";
    // A lock of the transaction keeps a second server that starts at the same time waiting until
    // the first is done.
    static constexpr const char* beginMigration = "BEGIN; SELECT pg_advisory_xact_lock(7202501);";
    static constexpr const char* columnExists =
        "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
        "AND table_name = ? AND column_name = ?";
    // Every server on the database can serve every picture.
    static constexpr bool picturesInDatabase = true;
    static const Schema schema;  // schema_postgres.cpp
};

}  // namespace zdv::server
