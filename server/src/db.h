#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connection.h"

namespace zdv::server {

class Checkpointer;
class Connection;
class Metrics;

// What became of a write: on disk, failed, refused at once because the queue was full, or not
// done because the database could not be reached.
struct DbWrite {
    enum class Outcome { stored, failed, busy, unavailable };
    Outcome outcome = Outcome::failed;
    std::int64_t rowId = 0;
    explicit operator bool() const { return outcome == Outcome::stored; }
};

// An insert of one row, "INSERT INTO t(a, b) VALUES " as head and the values each row binds, which
// the writer may put into one statement with the other rows of its batch: one statement for many
// rows costs the database far less than a statement for each.
struct RowInsert {
    const char* head;
    std::size_t columns;
};

// The database: an SQLite file in WAL mode with synchronous=FULL, or a PostgreSQL server. Writes
// from every request thread go into one bounded queue; a single writer puts all that are waiting
// into one transaction as soon as it is free and each write returns only once that transaction is
// committed, so one sync serves many reports and none is acknowledged before it is on disk. Reads use
// connections of their own. A lost connection is opened again by the next write or read that needs it; the
// requests that met the loss fail as a whole.
class Db {
  public:
    static constexpr std::size_t defaultQueueLimit = 4096;
    static std::unique_ptr<Db> open(const std::filesystem::path& file, std::string& error,
                                    std::size_t queueLimit = defaultQueueLimit);
    // A PostgreSQL server by its libpq connection URI.
    static std::unique_ptr<Db> openPostgres(const std::string& uri, std::string& error,
                                            std::size_t queueLimit = defaultQueueLimit);
    // Writes everything still queued, then closes.
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // One statement with bound parameters; returns once it is committed (or failed).
    DbWrite execute(const std::string& sql, std::vector<DbValue> params = {});
    // The same without waiting: done is called on the writer's thread once the statement is
    // committed or has failed (at once, on the caller's, when the queue is full). It must not block.
    void submit(const std::string& sql, std::vector<DbValue> params, std::function<void(DbWrite)> done);
    // One row of insert, written as submit writes; its DbWrite carries no row id.
    void submitRow(const RowInsert& insert, std::vector<DbValue> row, std::function<void(DbWrite)> done);
    DbWrite executeRow(const RowInsert& insert, std::vector<DbValue> row);
    // Throws Unavailable when the database cannot be read.
    std::vector<DbRow> query(const std::string& sql, const std::vector<DbValue>& params = {});
    // Returns once every write queued so far is done and its caller told.
    void waitUntilWritten();
    // What the writer did since the database was opened: transactions and the writes in them.
    struct WriterTotals {
        std::uint64_t batches = 0;
        std::uint64_t writes = 0;
    };
    WriterTotals writerTotals() const;
    // True where pictures are kept in the database (uploads.data) rather than as files, so that
    // every server on the database can serve them.
    bool keepsPictures() const { return keepsPictures_; }
    // The writer's batches, and the errors and retries met, are counted there from now on.
    void countIn(Metrics& metrics) { metrics_ = &metrics; }
    // Writes waiting for the writer now.
    std::size_t waiting();

  private:
    struct Pending {
        std::string sql;                 // empty for a row of insert
        const RowInsert* row = nullptr;  // set for a row of insert
        std::vector<DbValue> params;
        std::function<void(DbWrite)> done;
    };
    // Where a statement of an attempt came from: the writes first..last-1 of the batch.
    struct Span {
        std::size_t first = 0, last = 0;
    };
    void enqueue(Pending write);
    // The statement for rows rows of insert, made once (writer thread only).
    const std::string& rowsStatement(const RowInsert& insert, std::size_t rows);
    Db(std::unique_ptr<Connection> writer, std::vector<std::unique_ptr<Connection>> readers,
       std::unique_ptr<Checkpointer> checkpointer, bool keepsPictures, std::size_t queueLimit);
    void writeLoop();
    void writeBatch(std::vector<Pending>& batch);
    // One attempt at the batch in a transaction, without the writes left out; false when it is
    // to be tried again: a statement took the transaction with it and is now left out, or the
    // transaction clashed with another server's (counted in clashes).
    bool tryBatch(std::vector<Pending>& batch, std::vector<bool>& left, std::vector<bool>& alone,
                  std::vector<DbWrite>& results, int& clashes);

    // A connection, and how many losses had been seen when it was opened: one that met a loss
    // means the others are most likely gone too, so each is opened again before its next use.
    struct Opened {
        std::unique_ptr<Connection> connection;
        unsigned losses = 0;
    };
    bool ready(Opened& c);
    StepOutcome noteLoss(StepOutcome outcome);

    std::atomic<unsigned> losses_{0};
    std::atomic<Metrics*> metrics_{nullptr};
    Opened writer_;  // used by the writer thread only
    std::map<std::pair<const RowInsert*, std::size_t>, std::string> rowsStatements_;  // writer thread only
    // Idle read connections; a reader takes one for a query and puts it back.
    std::vector<Opened> readers_;
    std::mutex readMutex_;
    std::condition_variable readerFree_;
    std::unique_ptr<Checkpointer> checkpointer_;  // SQLite only
    const bool keepsPictures_;
    const std::size_t queueLimit_;
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::vector<Pending> queue_;
    std::atomic<std::size_t> queuedCount_{0};  // queue_.size(), read without the lock
    bool writing_ = false;
    std::atomic<std::uint64_t> batches_{0}, writes_{0};  // written by the writer thread only
    std::condition_variable written_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace zdv::server
