#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace zdv::server {

using DbValue = std::variant<std::monostate, std::int64_t, std::string>;

struct DbRow {
    std::vector<DbValue> values;
    std::string text(std::size_t column) const;
    std::int64_t integer(std::size_t column) const;
};

// One SQLite connection in WAL mode, shared by the request threads. Every statement
// runs with bound parameters and commits before the call returns.
class Db {
  public:
    static std::unique_ptr<Db> open(const std::filesystem::path& file, std::string& error);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Returns the row id of an insert; std::nullopt when the statement failed.
    std::optional<std::int64_t> execute(const std::string& sql, const std::vector<DbValue>& params = {});
    std::vector<DbRow> query(const std::string& sql, const std::vector<DbValue>& params = {});

  private:
    explicit Db(sqlite3* handle) : handle_(handle) {}
    bool migrate(std::string& error);

    sqlite3* handle_;
    std::mutex mutex_;
};

}  // namespace zdv::server
