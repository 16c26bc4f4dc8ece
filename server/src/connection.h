#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db_value.h"
#include "dialect.h"

namespace zdv::server {

// What became of one statement.
enum class StepOutcome {
    done,
    failed,   // undone on its own; an open transaction goes on
    aborted,  // it failed and took the open transaction with it
    lost,     // the connection is gone: reopen() before the next use
    clash,    // another transaction wrote what this one read: nothing was kept, write it all again
};

// One write of a batch.
struct WriteStatement {
    const std::string& sql;
    const std::vector<DbValue>& params;
};

// What became of one write of a committed batch: done (with the row id where there is one) or
// failed on its own.
struct Written {
    StepOutcome outcome = StepOutcome::failed;
    std::int64_t rowId = 0;
};

// What became of a batch of writes in one transaction.
struct Transaction {
    // done: committed, each write's fate in written; aborted: the write at culprit took the
    // transaction with it and nothing was kept; lost: nothing known to be kept; clash: nothing
    // kept, to be written again as it was; failed: nothing kept.
    StepOutcome outcome = StepOutcome::failed;
    std::size_t culprit = 0;
};

// One connection to the database, with the statements prepared on it, each prepared once and
// reused. Not shared between threads: every connection has one owner. SQL is written once for
// both back ends, with "?" for each parameter.
class Connection {
  public:
    virtual ~Connection() = default;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual Dialect dialect() const = 0;
    // Runs SQL without parameters or results (settings, schema); false on failure.
    virtual bool run(const char* sql, std::string* error = nullptr) = 0;
    // One statement; the rows it gave are appended to rows.
    virtual StepOutcome step(const std::string& sql, const std::vector<DbValue>& params,
                             std::vector<DbRow>* rows = nullptr) = 0;
    // The row id of the last insert where the back end keeps one, else 0 (use RETURNING).
    virtual std::int64_t lastRowId() const = 0;
    // The statements in one transaction, committed; written gets one entry for each.
    virtual Transaction writeAll(const std::vector<WriteStatement>& statements,
                                 std::vector<Written>& written) = 0;
    virtual bool lost() const { return false; }
    // Connects again after the connection was lost.
    virtual bool reopen(std::string* error = nullptr) = 0;
    // Pages in the write-ahead log after the last commit, where the server checkpoints it itself.
    virtual int logPages() const { return 0; }
};

}  // namespace zdv::server
