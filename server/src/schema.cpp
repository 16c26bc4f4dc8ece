/*
 * Brings a database to the newest schema within one transaction. migrate picks the dialect, and
 * the templates take their SQL and steps from it, so both back ends follow the same path: read the
 * stored version, apply the steps after it in order, then record the new one. A failure on the way
 * rolls the transaction back and leaves a message in error.
 */
#include "schema.h"

#include "connection.h"
#include "dialect.h"

namespace zdv::server {
namespace {

template <class D>
bool hasColumn(Connection& db, const char* table, const char* column) {
    std::vector<DbRow> rows;
    return db.step(D::columnExists, {std::string(table), std::string(column)}, &rows) == StepOutcome::done &&
           !rows.empty();
}

// A column may be there already: databases made before the version table got some that way.
template <class D>
bool apply(Connection& db, const SchemaStep& step, std::string& error) {
    // A step with a script ignores table, column and type; a step without one needs all three.
    if (step.script) return db.run(step.script, &error);
    if (hasColumn<D>(db, step.table, step.column)) return true;
    const std::string add =
        std::string("ALTER TABLE ") + step.table + " ADD COLUMN " + step.column + " " + step.type + ";";
    return db.run(add.c_str(), &error);
}

// The whole migration is one transaction.
template <class D>
bool migrateAs(Connection& db, std::string& error) {
    if (!db.run(D::beginMigration, &error)) return false;
    const auto fail = [&] {
        // No error string is passed here, so error keeps the message of the failure that led to
        // the rollback.
        db.run("ROLLBACK;");
        return false;
    };
    if (!db.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);", &error))
        return fail();
    std::vector<DbRow> rows;
    // COALESCE turns an empty table into version 0, so a new database gets the steps from the
    // first on.
    if (db.step("SELECT COALESCE(MAX(version), 0) FROM schema_version", {}, &rows) != StepOutcome::done ||
        rows.empty()) {
        error = "cannot read the schema version";
        return fail();
    }
    const auto current = rows.front().integer(0);
    if (current > schemaVersion()) {
        error = "the database has schema version " + std::to_string(current) +
                ", newer than this server knows (" + std::to_string(schemaVersion()) + ")";
        return fail();
    }
    // The version is the number of steps done and so the index of the next one: at version 6 of 8,
    // steps 6 and 7 run.
    for (auto version = current; version < schemaVersion(); ++version) {
        if (!apply<D>(db, D::schema[static_cast<std::size_t>(version)], error)) return fail();
    }
    if (current < schemaVersion() && (db.step("DELETE FROM schema_version", {}) != StepOutcome::done ||
                                      db.step("INSERT INTO schema_version(version) VALUES (?)",
                                              {std::int64_t{schemaVersion()}}) != StepOutcome::done)) {
        error = "cannot record the schema version";
        return fail();
    }
    return db.run("COMMIT;", &error) || fail();
}

}  // namespace

int schemaVersion() {
    return static_cast<int>(schemaSteps);
}

bool migrate(Connection& db, std::string& error) {
    return db.dialect() == Dialect::sqlite ? migrateAs<SqliteDialect>(db, error)
                                           : migrateAs<PostgresDialect>(db, error);
}

}  // namespace zdv::server
