#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "connection.h"

struct pg_conn;

namespace zdv::server {

// One libpq connection to a PostgreSQL server, named by a connection URI. A connection that is
// lost says so and is opened again by its owner; its prepared statements go with it.
class PgConnection final : public Connection {
  public:
    // The URI may hold a password: it is kept for reopening, never put into a message.
    static std::unique_ptr<PgConnection> open(const std::string& uri, std::string& error);
    ~PgConnection() override;

    Dialect dialect() const override { return PostgresDialect::tag; }
    bool run(const char* sql, std::string* error = nullptr) override;
    StepOutcome step(const std::string& sql, const std::vector<DbValue>& params,
                     std::vector<DbRow>* rows = nullptr) override;
    std::int64_t lastRowId() const override { return 0; }
    // Sends the whole batch before reading any answer (libpq's pipeline), so that the batch costs
    // about one round trip and one commit however many writes it holds.
    Transaction writeAll(const std::vector<WriteStatement>& statements,
                         std::vector<Written>& written) override;
    bool lost() const override;
    bool reopen(std::string* error = nullptr) override;

  private:
    explicit PgConnection(std::string uri) : uri_(std::move(uri)) {}
    bool connect(std::string& error);
    // The name of the statement prepared for sql, or empty when it cannot be prepared.
    const std::string* prepared(const std::string& sql, StepOutcome& failure);
    StepOutcome failureOutcome() const;
    // Queues one prepared statement in the pipeline.
    bool send(const std::string& name, const std::vector<DbValue>& params);
    // Reads the answer to one queued statement: done, failed (its error) or aborted (skipped
    // after an earlier error); rows from RETURNING are appended.
    StepOutcome receive(std::vector<DbRow>* rows);

    struct Closer {
        void operator()(pg_conn* c) const;
    };
    std::string uri_;
    std::unique_ptr<pg_conn, Closer> conn_;
    std::unordered_map<std::string, std::string> statements_;
};

// "?" placeholders as PostgreSQL numbers them ("$1", "$2", ...), leaving quoted text alone.
std::string numberedPlaceholders(const std::string& sql);

}  // namespace zdv::server
