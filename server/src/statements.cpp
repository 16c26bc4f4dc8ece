/*
 * Runs SQL on one SQLite file through the C API, behind the general connection interface. step is
 * the centre: it takes a prepared statement from the cache, binds the parameters, collects the
 * rows and resets the statement for its next use. writeAll builds a transaction out of such steps
 * and depends on step telling a statement that failed alone from a transaction that was lost. The
 * handle, the cache and the page count have no lock of their own, so a connection belongs to one
 * thread at a time.
 */
#include "statements.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace zdv::server {
namespace {

// Binds the parameters by position and stops at the first that SQLite refuses. A value that is no
// number, text or blob is bound as NULL.
bool bindAll(sqlite3_stmt* stmt, const std::vector<DbValue>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, the vector from 0.
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
            rc = sqlite3_bind_int64(stmt, index, *n);
        } else if (const auto* s = std::get_if<std::string>(&params[i])) {
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the statement does not depend on
            // how long params lives.
            rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else if (const auto* b = std::get_if<DbBlob>(&params[i])) {
            rc = sqlite3_bind_blob(stmt, index, b->bytes.data(), static_cast<int>(b->bytes.size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, index);
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

// Copies the current row out, because SQLite's column pointers stop being valid at the next step
// or reset.
DbRow readRow(sqlite3_stmt* stmt) {
    DbRow row;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.values.emplace_back(std::int64_t{sqlite3_column_int64(stmt, c)});
                break;
            case SQLITE_NULL:
                row.values.emplace_back(std::monostate{});
                break;
            case SQLITE_BLOB: {
                // SQLite gives a null pointer for a blob of length zero, and std::string must not
                // be built from null.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                row.values.emplace_back(DbBlob{std::string(
                    bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))});
                break;
            }
            // Floating-point columns come here too and are stored as their text. The text is
            // fetched before its length, since the fetch may convert the value and change the byte
            // count.
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.values.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(stmt, c)));
            }
        }
    }
    return row;
}

// Another server's writer on the same file holds its lock for one commit, a fraction of a
// millisecond: short waits let the writers take turns, where SQLite's own (1, 2, 5 ms and longer)
// would leave the lock unused most of the time. Given up after about 5 s.
int waitForLock(void*, int attempts) {
    constexpr int shortWaits = 2000;  // 100 ms of 50 us each, then 1 ms each
    constexpr int longWaits = 4900;
    // Returning 0 ends the waiting, and the blocked statement then fails with SQLITE_BUSY.
    if (attempts >= shortWaits + longWaits) return 0;
    std::this_thread::sleep_for(attempts < shortWaits ? std::chrono::microseconds{50}
                                                      : std::chrono::microseconds{1000});
    return 1;
}

}  // namespace

void SqliteConnection::StatementCloser::operator()(sqlite3_stmt* s) const {
    sqlite3_finalize(s);
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& file, std::string& error) {
    sqlite3* handle = nullptr;
    // Each connection has a single owner thread, so SQLite's own locking is not needed.
    const int rc = sqlite3_open_v2(file.c_str(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is looked at: a failed open usually still yields a handle, which has to be
    // closed and holds the error text.
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(handle));
    if (rc != SQLITE_OK) {
        error = handle ? sqlite3_errmsg(handle) : "cannot open database";
        return nullptr;
    }
    sqlite3_busy_handler(handle, &waitForLock, nullptr);
    return connection;
}

SqliteConnection::~SqliteConnection() {
    // The statements are finalized first, as SQLite keeps a closed connection alive while any of
    // its statements remain.
    statements_.clear();
    sqlite3_close_v2(handle_);
}

// Takes several statements in one text, stops at the first that fails, and bypasses the statement
// cache.
bool SqliteConnection::run(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(handle_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : "database error";
    // SQLite allocated the message, so it is copied into error first and then released with
    // SQLite's own function.
    sqlite3_free(message);
    return false;
}

// Returns the statement for this exact SQL text, compiling it on first use. The map keeps
// ownership and drops nothing before the connection closes, so varying values belong in
// parameters, not in the text.
sqlite3_stmt* SqliteConnection::prepared(const std::string& sql) {
    if (const auto it = statements_.find(sql); it != statements_.end()) return it->second.get();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(handle_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &raw, nullptr) != SQLITE_OK)
        return nullptr;
    return statements_.emplace(sql, raw).first->second.get();
}

StepOutcome SqliteConnection::step(const std::string& sql, const std::vector<DbValue>& params,
                                   std::vector<DbRow>* rows) {
    // Remembered because some errors, such as a full disk, can make SQLite roll back the whole
    // transaction by itself; comparing at the end separates aborted from failed.
    const bool wasInTransaction = inTransaction();
    sqlite3_stmt* stmt = prepared(sql);
    if (!stmt) return StepOutcome::failed;
    bool done = bindAll(stmt, params);
    while (done) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            done = false;
            break;
        }
        if (rows) rows->push_back(readRow(stmt));
    }
    // Done after failures too: a cached statement left unreset could hold its lock and would
    // refuse new bindings.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (done) return StepOutcome::done;
    return wasInTransaction && !inTransaction() ? StepOutcome::aborted : StepOutcome::failed;
}

Transaction SqliteConnection::writeAll(const std::vector<WriteStatement>& statements,
                                       std::vector<Written>& written) {
    // One entry per statement, at the same index. If the second of three breaks a constraint,
    // written[1] says failed, the other two are committed and the result is still done, so callers
    // must look at the entries as well.
    written.assign(statements.size(), {});
    if (step(SqliteDialect::beginWrite, {}) != StepOutcome::done) return {StepOutcome::failed};
    std::vector<DbRow> rows;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        // Rows left from the statement before would be taken for this one's id: the first column
        // of the first row counts before lastRowId.
        rows.clear();
        const auto outcome = step(statements[i].sql, statements[i].params, &rows);
        // The transaction is gone, and further statements would each commit on their own. The loop
        // stops, and i names the statement where it happened.
        if (outcome == StepOutcome::aborted) {
            step("ROLLBACK", {});
            return {StepOutcome::aborted, i};
        }
        // A write that failed on its own is undone alone; the others still count.
        written[i] = {outcome, rows.empty() ? lastRowId() : rows.front().integer(0)};
    }
    if (step("COMMIT", {}) == StepOutcome::done) return {StepOutcome::done};
    // A failed commit can leave the transaction open, which would make the next begin fail.
    step("ROLLBACK", {});
    return {StepOutcome::failed};
}

// Holds the last insert on this connection, so it says nothing new after a statement that inserted
// no row.
std::int64_t SqliteConnection::lastRowId() const {
    return sqlite3_last_insert_rowid(handle_);
}

// SQLite calls this after a commit in write-ahead mode. Another return value than SQLITE_OK would
// be reported as an error of the statement that committed.
int SqliteConnection::logHook(void* self, sqlite3*, const char*, int pages) {
    static_cast<SqliteConnection*>(self)->logPages_ = pages;
    return SQLITE_OK;
}

void SqliteConnection::countLogInsteadOfCheckpointing() {
    // A hook of our own replaces SQLite's checkpoint on commit.
    sqlite3_wal_hook(handle_, &SqliteConnection::logHook, this);
}

// SQLite switches autocommit off at BEGIN and on again when the transaction ends, by whatever
// cause.
bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(handle_) == 0;
}

}  // namespace zdv::server
