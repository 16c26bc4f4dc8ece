#include "db.h"

#include <sqlite3.h>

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
)sql";

struct StatementCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

bool bindAll(sqlite3_stmt* stmt, const std::vector<DbValue>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
            rc = sqlite3_bind_int64(stmt, index, *n);
        } else if (const auto* s = std::get_if<std::string>(&params[i])) {
            rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, index);
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

}  // namespace

std::string DbRow::text(std::size_t column) const {
    if (const auto* s = std::get_if<std::string>(&values.at(column))) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&values.at(column))) return std::to_string(*n);
    return {};
}

std::int64_t DbRow::integer(std::size_t column) const {
    if (const auto* n = std::get_if<std::int64_t>(&values.at(column))) return *n;
    return 0;
}

std::unique_ptr<Db> Db::open(const std::filesystem::path& file, std::string& error) {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::unique_ptr<Db> db(new Db(handle));
    if (rc != SQLITE_OK) {
        error = handle ? sqlite3_errmsg(handle) : "cannot open database";
        return nullptr;
    }
    sqlite3_busy_timeout(handle, 5000);
    if (!db->migrate(error)) return nullptr;
    return db;
}

Db::~Db() {
    sqlite3_close_v2(handle_);
}

bool Db::migrate(std::string& error) {
    // WAL keeps readers off the writers' backs; FULL sync so that a reply is only sent for a
    // report that is on disk.
    for (const char* sql :
         {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;", "PRAGMA foreign_keys=ON;", schema}) {
        char* message = nullptr;
        if (sqlite3_exec(handle_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : "database error";
            sqlite3_free(message);
            return false;
        }
    }
    return true;
}

std::optional<std::int64_t> Db::execute(const std::string& sql, const std::vector<DbValue>& params) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        return std::nullopt;
    const Statement stmt(raw);
    if (!bindAll(raw, params)) return std::nullopt;
    const int rc = sqlite3_step(raw);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return std::nullopt;
    return sqlite3_last_insert_rowid(handle_);
}

std::vector<DbRow> Db::query(const std::string& sql, const std::vector<DbValue>& params) {
    std::lock_guard lock(mutex_);
    std::vector<DbRow> rows;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        return rows;
    const Statement stmt(raw);
    if (!bindAll(raw, params)) return rows;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        DbRow row;
        const int columns = sqlite3_column_count(raw);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(raw, c)) {
                case SQLITE_INTEGER:
                    row.values.emplace_back(std::int64_t{sqlite3_column_int64(raw, c)});
                    break;
                case SQLITE_NULL:
                    row.values.emplace_back(std::monostate{});
                    break;
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                    row.values.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(raw, c)));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zdv::server
