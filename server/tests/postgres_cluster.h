#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zdv::server::testing {

// A throwaway PostgreSQL server: initdb in a folder, a Unix socket there, trust authentication,
// run as an unprivileged user when the tests run as root. Stopped when this goes, unless it was
// only attached to one that runs for the whole test run.
class PostgresCluster {
  public:
    // A fresh cluster in folder (made anew). Durable: fsync on, as for a benchmark; tests need
    // no protection against a power cut and run without it.
    static std::unique_ptr<PostgresCluster> start(const std::filesystem::path& folder, bool durable,
                                                  std::string& error);
    // One started by start() that someone else stops (see stopAt).
    static std::unique_ptr<PostgresCluster> attach(const std::filesystem::path& folder, std::string& error);
    // Stops the cluster in folder, if one runs there, and removes the folder.
    static void stopAt(const std::filesystem::path& folder);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Not stopped when this goes.
    void keepRunning() { owned_ = false; }
    // The URI of a database of this cluster.
    std::string uri(const std::string& database) const;
    // A new empty database; its URI.
    std::string createDatabase(std::string& error);
    void dropDatabase(const std::string& uri);

  private:
    PostgresCluster(std::filesystem::path folder, bool owned) : folder_(std::move(folder)), owned_(owned) {}
    std::filesystem::path folder_;
    bool owned_;
    int databases_ = 0;
};

// Runs one statement on the database at uri and returns the first column of its first row as a
// number, or -1 when that fails.
long long queryNumber(const std::string& uri, const std::string& sql);
// The rows of a query, each row's columns joined by "|"; empty when it fails.
std::vector<std::string> queryRows(const std::string& uri, const std::string& sql);
// Runs statements; false with a message when they fail.
bool execute(const std::string& uri, const std::string& sql, std::string& error);

}  // namespace zdv::server::testing
