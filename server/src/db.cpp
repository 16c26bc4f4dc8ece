#include "db.h"

#include <algorithm>
#include <array>
#include <deque>
#include <future>

#include "checkpointer.h"
#include "metrics.h"
#include "pg_connection.h"
#include "quiet_threads.h"
#include "schema.h"
#include "statements.h"
#include "unavailable.h"

namespace zdv::server {
namespace {

// How long the writer looks for more writes before it sleeps.
constexpr std::chrono::microseconds spinBeforeSleeping{100};

// Times a batch is written again after it clashed with another server's.
constexpr int maxClashes = 8;

}  // namespace

std::unique_ptr<Db> Db::open(const std::filesystem::path& file, std::string& error, std::size_t queueLimit) {
    using D = SqliteDialect;
    auto writer = SqliteConnection::open(file.string(), error);
    if (!writer) return nullptr;
    for (const char* sql : D::writerSettings) {
        if (!writer->run(sql, &error)) return nullptr;
    }
    if (!migrate(*writer, error)) return nullptr;
    writer->countLogInsteadOfCheckpointing();
    std::vector<std::unique_ptr<Connection>> readers;
    for (int i = 0; i < D::readConnections; ++i) {
        auto reader = SqliteConnection::open(file.string(), error);
        if (!reader || !reader->run(D::readerSettings, &error)) return nullptr;
        readers.push_back(std::move(reader));
    }
    auto checkpoints = SqliteConnection::open(file.string(), error);
    if (!checkpoints || !checkpoints->run(D::checkpointerSettings, &error)) return nullptr;
    return std::unique_ptr<Db>(new Db(std::move(writer), std::move(readers),
                                      std::make_unique<Checkpointer>(std::move(checkpoints)),
                                      D::picturesInDatabase, queueLimit));
}

std::unique_ptr<Db> Db::openPostgres(const std::string& uri, std::string& error, std::size_t queueLimit) {
    using D = PostgresDialect;
    auto writer = PgConnection::open(uri, error);
    if (!writer || !migrate(*writer, error)) return nullptr;
    std::vector<std::unique_ptr<Connection>> readers;
    for (int i = 0; i < D::readConnections; ++i) {
        auto reader = PgConnection::open(uri, error);
        if (!reader) return nullptr;
        readers.push_back(std::move(reader));
    }
    return std::unique_ptr<Db>(
        new Db(std::move(writer), std::move(readers), nullptr, D::picturesInDatabase, queueLimit));
}

Db::Db(std::unique_ptr<Connection> writer, std::vector<std::unique_ptr<Connection>> readers,
       std::unique_ptr<Checkpointer> checkpointer, bool keepsPictures, std::size_t queueLimit)
    : writer_{std::move(writer)},
      checkpointer_(std::move(checkpointer)),
      keepsPictures_(keepsPictures),
      queueLimit_(queueLimit),
      thread_([this] {
          const SignalsBlocked quiet;
          return std::thread([this] {
              // Named, so that top -H and a profile show the writer apart from the request threads.
              pthread_setname_np(pthread_self(), "zdv-writer");
              writeLoop();
          });
      }()) {
    for (auto& reader : readers) readers_.push_back({std::move(reader)});
}

bool Db::ready(Opened& c) {
    const unsigned seen = losses_;
    if (c.losses == seen && !c.connection->lost()) return true;
    c.losses = seen;
    return c.connection->reopen();
}

StepOutcome Db::noteLoss(StepOutcome outcome) {
    if (outcome == StepOutcome::lost) ++losses_;
    return outcome;
}

Db::~Db() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

DbWrite Db::execute(const std::string& sql, std::vector<DbValue> params) {
    std::promise<DbWrite> result;
    auto written = result.get_future();
    submit(sql, std::move(params), [&result](DbWrite w) { result.set_value(w); });
    return written.get();
}

void Db::submit(const std::string& sql, std::vector<DbValue> params, std::function<void(DbWrite)> done) {
    enqueue({sql, nullptr, std::move(params), std::move(done)});
}

void Db::submitRow(const RowInsert& insert, std::vector<DbValue> row, std::function<void(DbWrite)> done) {
    enqueue({{}, &insert, std::move(row), std::move(done)});
}

DbWrite Db::executeRow(const RowInsert& insert, std::vector<DbValue> row) {
    std::promise<DbWrite> result;
    auto written = result.get_future();
    submitRow(insert, std::move(row), [&result](DbWrite w) { result.set_value(w); });
    return written.get();
}

void Db::enqueue(Pending write) {
    bool taken = false;
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.size() < queueLimit_ && !stopping_) {
            queue_.push_back(std::move(write));
            queuedCount_.store(queue_.size(), std::memory_order_relaxed);
            taken = true;
        }
    }
    // A full queue is answered at once instead of letting waiting requests pile up.
    if (!taken) return write.done({DbWrite::Outcome::busy, 0});
    queued_.notify_one();
}

std::size_t Db::waiting() {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

Db::WriterTotals Db::writerTotals() const {
    return {batches_.load(std::memory_order_relaxed), writes_.load(std::memory_order_relaxed)};
}

void Db::waitUntilWritten() {
    std::unique_lock lock(queueMutex_);
    written_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

std::vector<DbRow> Db::query(const std::string& sql, const std::vector<DbValue>& params) {
    // Takes an idle reader for the query and puts it back whatever happens.
    struct Lease {
        Db& db;
        Opened reader;
        explicit Lease(Db& owner) : db(owner) {
            std::unique_lock lock(db.readMutex_);
            db.readerFree_.wait(lock, [this] { return !db.readers_.empty(); });
            reader = std::move(db.readers_.back());
            db.readers_.pop_back();
        }
        ~Lease() {
            {
                std::lock_guard lock(db.readMutex_);
                db.readers_.push_back(std::move(reader));
            }
            db.readerFree_.notify_one();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
    } lease(*this);
    std::vector<DbRow> rows;
    if (!ready(lease.reader) ||
        noteLoss(lease.reader.connection->step(sql, params, &rows)) != StepOutcome::done) {
        if (auto* metrics = metrics_.load()) metrics->databaseError();
        throw Unavailable("the database cannot be read");
    }
    return rows;
}

void Db::writeLoop() {
    std::vector<Pending> batch;
    std::unique_lock lock(queueMutex_);
    for (;;) {
        if (queue_.empty() && !stopping_) {
            // Under load the next write comes within microseconds: looking for it a moment before
            // sleeping saves a wake-up, which on a busy machine can take longer than a commit.
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + spinBeforeSleeping;
            while (queuedCount_.load(std::memory_order_relaxed) == 0 &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
        }
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        // The batch is whatever is queued, taken the moment the writer is free: writes that come
        // while it is written make the next one. Nothing waits for writers that may come back, so
        // a batch is as large as the load makes it, however the senders are spread over servers.
        batch.swap(queue_);
        queuedCount_.store(0, std::memory_order_relaxed);
        writing_ = true;
        lock.unlock();
        if (auto* metrics = metrics_.load()) metrics->writerBatch(batch.size());
        writeBatch(batch);
        batches_.store(batches_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        writes_.store(writes_.load(std::memory_order_relaxed) + batch.size(), std::memory_order_relaxed);
        batch.clear();
        lock.lock();
        writing_ = false;
        written_.notify_all();
    }
}

void Db::writeBatch(std::vector<Pending>& batch) {
    std::vector<DbWrite> results(batch.size());
    std::vector<bool> left(batch.size(), false), alone(batch.size(), false);
    int clashes = 0;
    while (!tryBatch(batch, left, alone, results, clashes)) {
    }
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(results[i]);
}

const std::string& Db::rowsStatement(const RowInsert& insert, std::size_t rows) {
    auto& sql = rowsStatements_[{&insert, rows}];
    if (sql.empty()) {
        std::string one = "(";
        for (std::size_t c = 0; c < insert.columns; ++c) one += c == 0 ? "?" : ", ?";
        one += ")";
        sql = insert.head;
        for (std::size_t r = 0; r < rows; ++r) sql += (r == 0 ? "" : ", ") + one;
    }
    return sql;
}

bool Db::tryBatch(std::vector<Pending>& batch, std::vector<bool>& left, std::vector<bool>& alone,
                  std::vector<DbWrite>& results, int& clashes) {
    const auto all = [&](DbWrite::Outcome outcome) {
        for (std::size_t i = 0; i < batch.size(); ++i)
            if (!left[i]) results[i] = {outcome, 0};
        return true;
    };
    if (!ready(writer_)) {
        if (auto* metrics = metrics_.load()) metrics->databaseError();
        return all(DbWrite::Outcome::unavailable);
    }
    // Rows of one insert that follow each other go into statements of a few fixed sizes, so that
    // the back end prepares each size once.
    constexpr std::array<std::size_t, 4> rowCounts{64, 16, 4, 1};
    std::vector<WriteStatement> statements;
    std::vector<Span> from;
    std::deque<std::vector<DbValue>> joined;
    for (std::size_t i = 0; i < batch.size();) {
        if (left[i]) {
            ++i;
            continue;
        }
        const RowInsert* row = batch[i].row;
        std::size_t run = 1;
        while (row && !alone[i] && run < rowCounts.front() && i + run < batch.size() && !left[i + run] &&
               !alone[i + run] && batch[i + run].row == row)
            ++run;
        const std::size_t rows =
            *std::find_if(rowCounts.begin(), rowCounts.end(), [&](std::size_t n) { return n <= run; });
        if (!row) {
            statements.push_back({batch[i].sql, batch[i].params});
        } else if (rows == 1) {
            statements.push_back({rowsStatement(*row, 1), batch[i].params});
        } else {
            auto& params = joined.emplace_back();
            params.reserve(rows * row->columns);
            for (std::size_t k = i; k < i + rows; ++k)
                params.insert(params.end(), batch[k].params.begin(), batch[k].params.end());
            statements.push_back({rowsStatement(*row, rows), params});
        }
        from.push_back({i, i + rows});
        i += rows;
    }
    if (statements.empty()) return true;
    const auto settle = [&](const Span& span, DbWrite result) {
        for (std::size_t i = span.first; i < span.last; ++i) {
            results[i] = result;
            left[i] = true;
        }
    };
    std::vector<Written> written;
    const auto transaction = writer_.connection->writeAll(statements, written);
    if (auto* metrics = metrics_.load()) {
        // A statement a constraint refused (a photo slot already taken) is its caller's answer,
        // not a fault of the database.
        if (transaction.outcome == StepOutcome::clash && clashes < maxClashes)
            metrics->databaseRetry();
        else if (transaction.outcome != StepOutcome::done && transaction.outcome != StepOutcome::aborted)
            metrics->databaseError();
    }
    switch (noteLoss(transaction.outcome)) {
        case StepOutcome::done: {
            bool again = false;
            for (std::size_t k = 0; k < statements.size(); ++k) {
                const Span& span = from[k];
                const bool single = span.last - span.first == 1;
                if (written[k].outcome == StepOutcome::done) {
                    settle(span, {DbWrite::Outcome::stored,
                                  single && !batch[span.first].row ? written[k].rowId : 0});
                } else if (single) {
                    settle(span, {DbWrite::Outcome::failed, 0});
                } else {
                    // One of the rows is at fault: each is written again on its own.
                    for (std::size_t i = span.first; i < span.last; ++i) alone[i] = true;
                    again = true;
                }
            }
            if (checkpointer_) checkpointer_->logGrew(writer_.connection->logPages());
            return !again;
        }
        case StepOutcome::aborted: {
            // The others are not at fault: they are written again without it, or, where it held
            // several rows, with each of those on its own.
            const Span& span = from[transaction.culprit];
            if (span.last - span.first == 1) {
                settle(span, {DbWrite::Outcome::failed, 0});
            } else {
                for (std::size_t i = span.first; i < span.last; ++i) alone[i] = true;
            }
            return false;
        }
        case StepOutcome::lost:
            // A commit whose answer was lost may still have happened: not acknowledged either way.
            return all(DbWrite::Outcome::unavailable);
        case StepOutcome::clash:
            // Another server's batch came between: this one is written again, a few times at most.
            if (++clashes <= maxClashes) return false;
            return all(DbWrite::Outcome::unavailable);
        case StepOutcome::failed:
            break;
    }
    return all(DbWrite::Outcome::failed);
}

}  // namespace zdv::server
