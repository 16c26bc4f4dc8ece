#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/kept_copies.h"

struct sqlite3;

namespace ports {

// The kept copies in an SQLite file of the app's data folder (WAL, one transaction per keep).
// A file that is damaged, another program's, or of an older layout is deleted with a log line and
// begun anew: it is only a cache.
class SqliteKeptCopies final : public platform::KeptCopies {
  public:
    static constexpr std::int64_t kMaxBytes = 8LL * 1024 * 1024;
    using Log = std::function<void(const std::string&)>;
    // An empty log writes to stderr.
    explicit SqliteKeptCopies(std::string path, std::int64_t maxBytes = kMaxBytes, Log log = {});
    ~SqliteKeptCopies() override;
    SqliteKeptCopies(const SqliteKeptCopies&) = delete;
    SqliteKeptCopies& operator=(const SqliteKeptCopies&) = delete;

    [[nodiscard]] std::optional<platform::KeptCopy> find(const std::string& key) const override;
    bool keep(const std::vector<platform::KeptCopy>& copies) override;
    void drop(const std::string& key) override;
    void dropUnreadable(const std::string& key, const std::string& why) override;
    [[nodiscard]] std::vector<std::string> keys(const std::string& prefix) const override;

    // The bytes of all copies kept now.
    [[nodiscard]] std::int64_t bytesKept() const;
    // False when not even a new file could be made: nothing is kept then.
    [[nodiscard]] bool usable() const { return db_ != nullptr; }

  private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    bool open();
    bool trusted(std::string& why);
    bool create();
    void startOver(const std::string& why) const;
    bool exec(const char* sql) const;
    bool capFile() const;
    [[nodiscard]] std::optional<std::int64_t> number(const char* sql) const;

    std::string path_;
    std::int64_t maxBytes_;
    Log log_;
    // Mutable: a read that finds the file damaged begins it anew.
    mutable std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace ports
