#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "connection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zdv::server {

// One SQLite connection to a file.
class SqliteConnection final : public Connection {
  public:
    static std::unique_ptr<SqliteConnection> open(const std::string& file, std::string& error);
    ~SqliteConnection() override;

    Dialect dialect() const override { return SqliteDialect::tag; }
    bool run(const char* sql, std::string* error = nullptr) override;
    StepOutcome step(const std::string& sql, const std::vector<DbValue>& params,
                     std::vector<DbRow>* rows = nullptr) override;
    std::int64_t lastRowId() const override;
    // Statement by statement in one transaction: a local file gains nothing from sending ahead.
    Transaction writeAll(const std::vector<WriteStatement>& statements,
                         std::vector<Written>& written) override;
    // A file does not go away.
    bool reopen(std::string*) override { return true; }
    // From now on the write-ahead log is not copied back on commit (see Checkpointer); the
    // pages in it after the last commit are counted instead.
    void countLogInsteadOfCheckpointing();
    int logPages() const override { return logPages_; }

  private:
    explicit SqliteConnection(sqlite3* handle) : handle_(handle) {}
    bool inTransaction() const;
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
