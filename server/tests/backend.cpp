/*
 * Gives each store-backed test its own database and hands a server the options that point at it. A
 * PostgreSQL Store asks the one environment of the process for the cluster, creates a database
 * there and drops it again in its destructor; a SQLite Store touches no cluster. Failures surface
 * as gtest failures and leave the uri empty instead of throwing.
 */
#include "backend.h"

#include <unistd.h>

#include <cstdlib>

#include "postgres_cluster.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

// Starts the process's own cluster only when a test needs one and ctest gave none.
class PostgresEnvironment : public ::testing::Environment {
  public:
    // A failed start leaves its message in error_, which keeps later calls from trying again: each
    // of them only adds a failure and returns null.
    PostgresCluster* cluster() {
        if (!cluster_ && error_.empty()) {
            if (const char* shared = std::getenv("ZDV_TEST_POSTGRES"); shared && *shared) {
                cluster_ = PostgresCluster::attach(shared, error_);
            } else {
                // The process id keeps test processes that run side by side out of each other's
                // cluster folder.
                const auto folder = std::filesystem::temp_directory_path() /
                                    ("zdv-test-postgres-" + std::to_string(getpid()));
                cluster_ = PostgresCluster::start(folder, false, error_);
            }
        }
        if (!cluster_) ADD_FAILURE() << "no PostgreSQL for the tests: " << error_;
        return cluster_.get();
    }
    void TearDown() override { cluster_.reset(); }

  private:
    std::unique_ptr<PostgresCluster> cluster_;
    std::string error_;
};

// gtest owns the environment and tears it down after the last test.
PostgresEnvironment* const environment =
    static_cast<PostgresEnvironment*>(::testing::AddGlobalTestEnvironment(new PostgresEnvironment));

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

ServerProcess::ServerProcess(const Store& store, std::vector<std::string> options, std::string binary)
    : ServerProcess(store.data(), joined(store.options(), options), std::move(binary)) {}

PostgresCluster* testCluster() {
    return environment->cluster();
}

Store::Store(Backend backend, std::filesystem::path data) : backend_(backend), data_(std::move(data)) {
    if (backend_ != Backend::postgres) return;
    auto* cluster = testCluster();
    if (!cluster) return;
    std::string error;
    uri_ = cluster->createDatabase(error);
    if (uri_.empty()) ADD_FAILURE() << "cannot make a test database: " << error;
}

Store::~Store() {
    // An empty uri means no database was made, so a SQLite store never starts a cluster just to
    // clean up.
    if (!uri_.empty())
        if (auto* cluster = testCluster()) cluster->dropDatabase(uri_);
}

std::vector<std::string> Store::options() const {
    if (backend_ == Backend::sqlite) return {};
    // Without a database the server must not quietly fall back to SQLite: it refuses this one.
    return {"--database", uri_.empty() ? "missing" : uri_};
}

std::vector<std::string> Store::rows(const std::string& sql) const {
    return backend_ == Backend::sqlite ? sqliteRows(data_, sql) : queryRows(uri_, sql);
}

long long Store::countRows(const std::string& table, const std::string& where) const {
    // Test-only: table and condition are literals of the tests.
    const auto found = rows("SELECT COUNT(*) FROM " + table + " WHERE " + (where == "1" ? "1 = 1" : where));
    // COUNT(*) yields a row even for an empty table, so no row at all means the query failed.
    return found.empty() ? -1 : std::stoll(found.front());
}

Store& BackendTest::store(const std::filesystem::path& data) {
    // The list holds pointers, so a reference handed out earlier stays valid when a test asks for
    // another store.
    return *stores_.emplace_back(std::make_unique<Store>(GetParam(), data));
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::sqlite ? "sqlite" : "postgres";
}

void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::sqlite ? "sqlite" : "postgres");
}

}  // namespace zdv::server::testing
