#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zdv::server {

// One SQLite connection and the statements prepared on it, each prepared once and reused.
// Not shared between threads: every connection has one owner.
class Connection {
  public:
    static std::unique_ptr<Connection> open(const std::string& file, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs SQL without parameters or results (pragmas, schema, BEGIN/COMMIT); false on failure.
    bool run(const char* sql, std::string* error = nullptr);
    // One statement: true when it ran to the end; the rows it gave are appended to rows.
    bool step(const std::string& sql, const std::vector<DbValue>& params, std::vector<DbRow>* rows = nullptr);
    std::int64_t lastRowId() const;
    // False when a failed statement ended the open transaction.
    bool inTransaction() const;
    // From now on the write-ahead log is not copied back on commit (see Checkpointer); the
    // pages in it after the last commit are counted instead.
    void countLogInsteadOfCheckpointing();
    int logPages() const { return logPages_; }

  private:
    explicit Connection(sqlite3* handle) : handle_(handle) {}
    sqlite3_stmt* prepared(const std::string& sql);

    struct StatementCloser {
        void operator()(sqlite3_stmt* s) const;
    };
    static int logHook(void* self, sqlite3*, const char*, int pages);

    sqlite3* handle_;
    int logPages_ = 0;
    std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, StatementCloser>> statements_;
};

}  // namespace zdv::server
