#include "db.h"

#include <future>

#include "checkpointer.h"
#include "quiet_threads.h"
#include "statements.h"

namespace zdv::server {
namespace {

constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS stats (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, kind TEXT NOT NULL, uitgave INTEGER NOT NULL,
  platform TEXT NOT NULL, medium TEXT NOT NULL, app_guid TEXT NOT NULL,
  categorie INTEGER, advertentie INTEGER, tijd INTEGER);
CREATE TABLE IF NOT EXISTS illustrations (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, tcode TEXT NOT NULL, beschrijving TEXT NOT NULL,
  b_url TEXT NOT NULL, gebruiker TEXT NOT NULL, partner TEXT NOT NULL, uitgave INTEGER NOT NULL,
  smallpic TEXT, largepic TEXT);
CREATE INDEX IF NOT EXISTS illustrations_tcode ON illustrations(tcode);
CREATE TABLE IF NOT EXISTS uploads (
  illu_id INTEGER NOT NULL REFERENCES illustrations(id), size TEXT NOT NULL, file_name TEXT NOT NULL,
  bytes INTEGER NOT NULL, received_at TEXT NOT NULL, PRIMARY KEY (illu_id, size));
CREATE TABLE IF NOT EXISTS tips (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, titel TEXT NOT NULL, artikel TEXT NOT NULL,
  app_guid TEXT NOT NULL, uitgave INTEGER NOT NULL, illu INTEGER, tipnaam TEXT, tipemail TEXT);
CREATE TABLE IF NOT EXISTS tip_alerts (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, titel TEXT NOT NULL, uitgave INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS enquiries (
  id INTEGER PRIMARY KEY, received_at TEXT NOT NULL, bnaam TEXT NOT NULL, naam TEXT NOT NULL,
  tel TEXT NOT NULL, email TEXT NOT NULL, uitgave INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tweets (
  id INTEGER PRIMARY KEY, created_at INTEGER NOT NULL, name TEXT NOT NULL, text TEXT NOT NULL,
  in_reply_to TEXT);
CREATE TABLE IF NOT EXISTS editor_logins (
  client TEXT PRIMARY KEY, failures INTEGER NOT NULL, blocked_until INTEGER NOT NULL);
)sql";

// Columns added after the first databases were made: added at start where they are missing.
// Times are seconds since 1970 (UTC), so that windows compare as numbers.
struct AddedColumn {
    const char* table;
    const char* column;
};
constexpr AddedColumn addedColumns[] = {
    {"illustrations", "registered_at"},  // when illu_basis came: uploads are taken for 30 minutes
    {"tips", "received_unix"},           // a resent tip is recognised within 24 hours of this
    {"tips", "published_at"},            // set once the editors publish it; empty: private
};

bool addMissingColumns(Connection& db, std::string& error) {
    for (const auto& c : addedColumns) {
        const std::string probe = std::string("SELECT ") + c.column + " FROM " + c.table + " LIMIT 0";
        if (db.run(probe.c_str())) continue;
        const std::string add =
            std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " INTEGER";
        if (!db.run(add.c_str(), &error)) return false;
    }
    return true;
}

// The longest a batch is held back for writers that are expected to come.
constexpr std::chrono::microseconds maxGather{5000};

}  // namespace

std::unique_ptr<Db> Db::open(const std::filesystem::path& file, std::string& error, std::size_t queueLimit) {
    auto writer = Connection::open(file.string(), error);
    if (!writer) return nullptr;
    // WAL keeps readers off the writer's back; FULL sync so that a reply is only sent for a
    // report that is on disk.
    for (const char* sql :
         {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;", "PRAGMA foreign_keys=ON;", schema}) {
        if (!writer->run(sql, &error)) return nullptr;
    }
    if (!addMissingColumns(*writer, error)) return nullptr;
    writer->countLogInsteadOfCheckpointing();
    auto reader = Connection::open(file.string(), error);
    if (!reader || !reader->run("PRAGMA query_only=ON;", &error)) return nullptr;
    auto checkpoints = Connection::open(file.string(), error);
    if (!checkpoints || !checkpoints->run("PRAGMA synchronous=FULL;", &error)) return nullptr;
    return std::unique_ptr<Db>(new Db(std::move(writer), std::move(reader),
                                      std::make_unique<Checkpointer>(std::move(checkpoints)), queueLimit));
}

Db::Db(std::unique_ptr<Connection> writer, std::unique_ptr<Connection> reader,
       std::unique_ptr<Checkpointer> checkpointer, std::size_t queueLimit)
    : writer_(std::move(writer)),
      reader_(std::move(reader)),
      checkpointer_(std::move(checkpointer)),
      queueLimit_(queueLimit),
      thread_([this] {
          const SignalsBlocked quiet;
          return std::thread([this] { writeLoop(); });
      }()) {}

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
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.size() < queueLimit_ && !stopping_) {
            queue_.push_back({sql, std::move(params), std::move(done)});
            done = nullptr;
        }
    }
    // A full queue is answered at once instead of letting waiting requests pile up.
    if (done) return done({DbWrite::Outcome::busy, 0});
    queued_.notify_one();
}

void Db::waitUntilWritten() {
    std::unique_lock lock(queueMutex_);
    written_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

std::vector<DbRow> Db::query(const std::string& sql, const std::vector<DbValue>& params) {
    std::lock_guard lock(readMutex_);
    std::vector<DbRow> rows;
    if (!reader_->step(sql, params, &rows)) rows.clear();
    return rows;
}

void Db::writeLoop() {
    std::vector<Pending> batch;
    // Those answered by the last commit, and those that came during it, are likely to write
    // again at once: waiting a little for them (no pause between two of them longer than the last
    // commit took) fills the next transaction instead of splitting the writers into groups that each
    // pay for a sync.
    std::size_t expected = 1;
    std::chrono::microseconds gather{0};
    std::unique_lock lock(queueMutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        // Writers that come back over a network return spread out: the wait goes on while they
        // keep coming, each within the pause allowed, up to maxGather in all.
        const auto until = std::chrono::steady_clock::now() + maxGather;
        for (std::size_t seen = queue_.size(); !stopping_ && seen < expected; seen = queue_.size()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                until - std::chrono::steady_clock::now());
            if (left <= std::chrono::microseconds::zero() ||
                !queued_.wait_for(lock, std::min(gather, left), [&] {
                    return stopping_ || queue_.size() >= expected || queue_.size() > seen;
                }))
                break;
        }
        batch.swap(queue_);
        writing_ = true;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        writeBatch(batch);
        const auto took = std::chrono::steady_clock::now() - start;
        const std::size_t answered = batch.size();
        batch.clear();
        lock.lock();
        writing_ = false;
        written_.notify_all();
        expected = std::min(answered + queue_.size(), queueLimit_);
        gather = std::min(std::chrono::duration_cast<std::chrono::microseconds>(took), maxGather);
    }
}

void Db::writeBatch(std::vector<Pending>& batch) {
    std::vector<DbWrite> results(batch.size());
    bool committed = writer_->step("BEGIN IMMEDIATE", {});
    for (std::size_t i = 0; committed && i < batch.size(); ++i) {
        // A statement that fails is undone on its own; the others in the batch still count.
        if (writer_->step(batch[i].sql, batch[i].params))
            results[i] = {DbWrite::Outcome::stored, writer_->lastRowId()};
        else if (!writer_->inTransaction())
            committed = false;
    }
    if (committed) committed = writer_->step("COMMIT", {});
    if (committed) checkpointer_->logGrew(writer_->logPages());
    if (!committed && writer_->inTransaction()) writer_->step("ROLLBACK", {});
    for (std::size_t i = 0; i < batch.size(); ++i)
        batch[i].done(committed ? results[i] : DbWrite{DbWrite::Outcome::failed, 0});
}

}  // namespace zdv::server
