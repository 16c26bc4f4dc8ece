#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zdv::server::testing {

enum class Backend { sqlite, postgres };

// Where one server of a test keeps what it is sent: its data folder, and on PostgreSQL a fresh
// database of the test cluster, dropped when this goes.
class Store {
  public:
    Store(Backend backend, std::filesystem::path data);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::filesystem::path& data() const { return data_; }
    // The server options that point it at this store.
    std::vector<std::string> options() const;
    // Empty for SQLite.
    const std::string& uri() const { return uri_; }
    // The rows of a query, read directly from the database, each row's columns joined by "|".
    std::vector<std::string> rows(const std::string& sql) const;
    // Rows of a table, read directly from the database; -1 when it cannot be read.
    long long countRows(const std::string& table, const std::string& where = "1") const;

  private:
    Backend backend_;
    std::filesystem::path data_;
    std::string uri_;
};

// Tests of routes that store: each runs once on SQLite and once on PostgreSQL.
class BackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    // A new store for a server whose folder is data; it lives as long as the test.
    Store& store(const std::filesystem::path& data);

  private:
    std::deque<std::unique_ptr<Store>> stores_;
};

// The cluster of the test run: the one ctest started (named by ZDV_TEST_POSTGRES), else one of
// this process, started at the first need and stopped at its end. Fails the test when there is none.
class PostgresCluster;
PostgresCluster* testCluster();

std::string backendName(const ::testing::TestParamInfo<Backend>& info);
// How gtest shows the parameter in a test's name.
void PrintTo(Backend backend, std::ostream* out);
inline const auto bothBackends = ::testing::Values(Backend::sqlite, Backend::postgres);

}  // namespace zdv::server::testing
