/*
 * Stores copies as rows of one SQLite table and treats the file as expendable. Construction opens
 * the file and checks its marks, layout and integrity; a failure there, or damage met by a later
 * call, leads to startOver, which deletes the file and tries once more. Writes go through keep,
 * which inserts and trims in one transaction. When db_ is null, lookups come back empty and keep
 * returns false, so callers need no separate check.
 */
#include "ports/common/sqlite_kept_copies.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

namespace ports {

namespace {

// "ZDVK" marks the file as ours; the layout's number goes up with each change of the table.
constexpr int kApplicationId = 0x5A44564B;
constexpr int kLayout = 2;

// A prepared statement that finalizes itself.
class Statement {
  public:
    // A null db or SQL that doesn't compile leaves stmt_ null: ready() is then false and step()
    // reports SQLITE_MISUSE. Parameters count from 1, result columns from 0.
    Statement(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    [[nodiscard]] bool ready() const { return stmt_ != nullptr; }
    void bind(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string need not outlive the
        // call.
        sqlite3_bind_blob(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    // Keys must be bound as text both when written and when looked up: SQLite never finds a blob
    // equal to a text, even with the same bytes.
    void bindText(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    [[nodiscard]] std::string blob(int col) const {
        // SQLite returns null for a zero-length blob, hence the empty string. The bytes are copied
        // because the pointer dies with the next step or the finalize.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    [[nodiscard]] double real(int col) const { return sqlite3_column_double(stmt_, col); }
    [[nodiscard]] std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Only these results cost the file its contents; a busy lock or a full disk just fails the call.
bool damaged(int rc) {
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

}  // namespace

void SqliteKeptCopies::Closer::operator()(sqlite3* db) const {
    // startOver may close the connection while the calling method's Statement is still alive. The
    // v2 call puts off the real close until that is finalized, where sqlite3_close would refuse.
    sqlite3_close_v2(db);
}

SqliteKeptCopies::SqliteKeptCopies(std::string path, std::int64_t maxBytes, Log log)
    : path_(std::move(path)), maxBytes_(maxBytes), log_(std::move(log)) {
    if (!log_) log_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    std::string why;
    if (open() && trusted(why)) return;
    // No reason of our own means SQLite failed, so its message is taken now, before startOver
    // closes the connection that holds it.
    if (why.empty()) why = db_ ? sqlite3_errmsg(db_.get()) : "cannot be opened";
    startOver(why);
}

SqliteKeptCopies::~SqliteKeptCopies() = default;

bool SqliteKeptCopies::exec(const char* sql) const {
    return db_ && sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteKeptCopies::open() {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is owned even when opening failed: it still has to be closed, and it carries the
    // error message.
    db_.reset(db);
    if (rc != SQLITE_OK) return false;
    sqlite3_busy_timeout(db, 200);
    return true;
}

// Ours, of this layout, and whole; a file without tables is new and gets them.
bool SqliteKeptCopies::trusted(std::string& why) {
    const auto app = number("PRAGMA application_id");
    const auto tables = number("SELECT count(*) FROM sqlite_schema");
    if (!app || !tables) return false;
    // Both must be zero: a file without tables that bears another application's id is not claimed.
    if (*tables == 0 && *app == 0) return create();
    if (*app != kApplicationId) {
        why = "another program's file";
        return false;
    }
    auto layout = number("PRAGMA user_version");
    if (!layout) return false;
    // Layout 1 had no held copies: its rows (a kept tip among them) stay, as copies that may go.
    if (*layout == 1 && exec("BEGIN; ALTER TABLE copies ADD COLUMN held INTEGER NOT NULL DEFAULT 0;"
                             " PRAGMA user_version=2; COMMIT;"))
        layout = kLayout;
    // A failed upgrade leaves layout at 1 and ends here too, so the file is begun anew.
    if (*layout != kLayout) {
        why = "layout " + std::to_string(*layout) + ", not " + std::to_string(kLayout);
        return false;
    }
    {
        // The block finalizes the check before the journal mode is set, since SQLite refuses to
        // switch to WAL while another statement is reading.
        Statement check(db_.get(), "PRAGMA quick_check");
        if (check.step() != SQLITE_ROW || check.blob(0) != "ok") {
            why = "damaged";
            return false;
        }
    }
    // WAL mode stays in the file, but synchronous and the page limit belong to the connection and
    // must be set at every opening.
    return exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") && capFile();
}

// The first column of the first row, as a number; the statement is done with before it returns.
std::optional<std::int64_t> SqliteKeptCopies::number(const char* sql) const {
    Statement q(db_.get(), sql);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    return q.integer(0);
}

// The file never grows past twice the bound (old copies go before that): a keep that would need
// more fails as on a full disk.
bool SqliteKeptCopies::capFile() const {
    const auto page = number("PRAGMA page_size");
    if (!page || *page <= 0) return false;
    // With 8 MiB and pages of 4096 bytes this is 4096 + 16 = 4112 pages; the 16 leave room for the
    // table itself when the bound is tiny.
    const auto pages = 2 * maxBytes_ / *page + 16;
    return exec(("PRAGMA max_page_count=" + std::to_string(pages)).c_str());
}

// The journal mode can't change inside a transaction, so it comes before BEGIN. The table and both
// marks commit together, so an interrupted start can't leave a table without its marks.
bool SqliteKeptCopies::create() {
    const std::string sql =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN;"
        "CREATE TABLE copies(key TEXT PRIMARY KEY, bytes BLOB NOT NULL,"
        " content_type TEXT NOT NULL, fetched REAL NOT NULL, size INTEGER NOT NULL,"
        " held INTEGER NOT NULL DEFAULT 0);"
        "PRAGMA application_id=" +
        std::to_string(kApplicationId) + "; PRAGMA user_version=" + std::to_string(kLayout) + "; COMMIT;";
    return exec(sql.c_str()) && capFile();
}

// The file goes, with its journal, and a new one begins; when even that fails nothing is kept.
void SqliteKeptCopies::startOver(const std::string& why) const {
    log_("kept copies: " + path_ + " dropped (" + why + "), starting empty");
    db_.reset();
    std::error_code ec;
    if (path_ != ":memory:") {
        for (const char* tail : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + tail, ec);
    }
    auto& self = const_cast<SqliteKeptCopies&>(*this);
    std::string again;
    // The second try calls open and trusted, not startOver, so a file that can't be removed or
    // made ends with a null db_ instead of a loop.
    if (!self.open() || !self.trusted(again)) {
        log_("kept copies: " + path_ + " cannot be made; nothing is kept");
        db_.reset();
    }
}

std::optional<platform::KeptCopy> SqliteKeptCopies::find(const std::string& key) const {
    Statement q(db_.get(), "SELECT bytes, content_type, fetched, held FROM copies WHERE key = ?");
    if (!q.ready()) return std::nullopt;
    q.bindText(1, key);
    const int rc = q.step();
    if (rc == SQLITE_ROW) return platform::KeptCopy{key, q.blob(0), q.blob(1), q.real(2), q.integer(3) != 0};
    if (damaged(rc)) startOver("damaged");
    return std::nullopt;
}

bool SqliteKeptCopies::keep(const std::vector<platform::KeptCopy>& copies) {
    // The write lock is taken up front, so another writer is met here, before any row is inserted.
    if (!db_ || !exec("BEGIN IMMEDIATE")) return false;
    int rc = SQLITE_DONE;
    for (const auto& c : copies) {
        Statement put(db_.get(),
                      "INSERT OR REPLACE INTO copies(key, bytes, content_type, fetched, size, held) "
                      "VALUES(?,?,?,?,?,?)");
        put.bindText(1, c.key);
        put.bind(2, c.bytes);
        put.bindText(3, c.contentType);
        put.bind(4, c.fetchedMs);
        // The key's bytes count too; the trim and bytesKept both work with this size.
        put.bind(5, static_cast<std::int64_t>(c.bytes.size() + c.key.size()));
        put.bind(6, std::int64_t{c.held ? 1 : 0});
        if ((rc = put.step()) != SQLITE_DONE) break;
    }
    // The oldest copies go until the rest fits; held ones are counted first and never go.
    if (rc == SQLITE_DONE) {
        // The running sum goes from held to newest to oldest. With a bound of 100, held 30, then
        // 50, then 40 give 30, 80, 120: the 40 goes, and so does everything older. The unique key
        // in the order gives each row its own sum. A copy just inserted can go as well, so true
        // from keep means committed, not that each copy stayed.
        Statement trim(db_.get(),
                       "DELETE FROM copies WHERE held = 0 AND key IN (SELECT key FROM (SELECT key, sum(size)"
                       " OVER (ORDER BY held DESC, fetched DESC, key) AS upto FROM copies) WHERE upto > ?)");
        trim.bind(1, maxBytes_);
        rc = trim.step();
    }
    if (rc == SQLITE_DONE && exec("COMMIT")) return true;
    // Read before ROLLBACK, which would replace the message.
    const std::string why = sqlite3_errmsg(db_.get());
    exec("ROLLBACK");
    if (damaged(rc)) {
        startOver("damaged");
    } else {
        log_("kept copies: not kept (" + why + ")");
    }
    return false;
}

void SqliteKeptCopies::drop(const std::string& key) {
    Statement del(db_.get(), "DELETE FROM copies WHERE key = ?");
    if (!del.ready()) return;
    del.bindText(1, key);
    if (damaged(del.step())) startOver("damaged");
}

void SqliteKeptCopies::dropUnreadable(const std::string& key, const std::string& why) {
    log_("kept copies: " + key + " dropped (" + why + ")");
    drop(key);
}

std::vector<std::string> SqliteKeptCopies::keys(const std::string& prefix) const {
    std::vector<std::string> out;
    // Comparing with substr takes % and _ in the prefix literally, as LIKE would not.
    Statement q(db_.get(),
                "SELECT key FROM copies WHERE substr(key, 1, length(?1)) = ?1 ORDER BY fetched, key");
    if (!q.ready()) return out;
    q.bindText(1, prefix);
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) out.push_back(q.blob(0));
    // Keys read before the damage showed are still returned, though their rows are gone; find then
    // gives nothing for them.
    if (damaged(rc)) startOver("damaged");
    return out;
}

std::int64_t SqliteKeptCopies::bytesKept() const {
    return number("SELECT coalesce(sum(size), 0) FROM copies").value_or(0);
}

}  // namespace ports
