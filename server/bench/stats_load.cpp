// Sends a bounded load of statistics reports over keep-alive connections, one per thread, then
// prints the throughput and the 99th percentile latency and checks that every acknowledged
// report is in the database. With --kill-after-ms the server is killed (SIGKILL) in the middle of
// the load and started again before counting, as after a crash. With --postgres the server keeps
// the reports in a PostgreSQL of its own (fsync on, in the same temporary folder) instead of SQLite.
//
//   zandvoeter-server-bench [THREADS] [REPORTS_PER_THREAD] [--kill-after-ms N] [--postgres] [--server BINARY]
//
// The last line reads "reports/s N p99_ms N lost N".
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "postgres_cluster.h"
#include "server_process.h"

namespace {

struct Options {
    int threads = 32;
    int perThread = 2000;
    int killAfterMs = 0;
    bool postgres = false;
    std::string binary = ZDV_SERVER_BINARY;
};

Options parse(int argc, char** argv) {
    Options o;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kill-after-ms") == 0 && i + 1 < argc) {
            o.killAfterMs = std::max(0, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--postgres") == 0) {
            o.postgres = true;
        } else if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc) {
            o.binary = argv[++i];
        } else if (positional++ == 0) {
            o.threads = std::clamp(std::atoi(argv[i]), 1, 256);
        } else {
            o.perThread = std::clamp(std::atoi(argv[i]), 1, 1000000);
        }
    }
    return o;
}

// The median time of one 4 KB write made durable with fdatasync in folder: the disk's share of
// every commit, measured beside the load so that the figures can be read against it.
double syncMilliseconds(const std::filesystem::path& folder) {
    const auto file = folder / "sync-probe";
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return 0.0;
    const std::string page(4096, 'x');
    std::vector<double> times;
    for (int i = 0; i < 100; ++i) {
        const auto before = std::chrono::steady_clock::now();
        if (pwrite(fd, page.data(), page.size(), 0) < 0 || fdatasync(fd) != 0) break;
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    }
    close(fd);
    std::filesystem::remove(file);
    if (times.empty()) return 0.0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono;
    const Options o = parse(argc, argv);
    zdv::server::testing::TempDir dir;
    const double syncMs = syncMilliseconds(dir.path());
    std::unique_ptr<zdv::server::testing::PostgresCluster> cluster;
    std::vector<std::string> options;
    std::string database;
    if (o.postgres) {
        std::string error;
        cluster = zdv::server::testing::PostgresCluster::start(dir.path() / "postgres", true, error);
        if (cluster) database = cluster->createDatabase(error);
        if (database.empty()) {
            std::fprintf(stderr, "no PostgreSQL: %s\n", error.c_str());
            return 1;
        }
        options = {"--database", database};
    }
    zdv::server::testing::ServerProcess server(dir.path(), options, o.binary);

    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(o.threads));
    std::atomic<int> acknowledged{0}, busy{0}, failed{0};
    std::atomic<bool> killed{false};
    const auto start = steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < o.threads; ++t) {
        workers.emplace_back([&, t] {
            auto cli = server.client(10);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            auto& mine = latencies[static_cast<std::size_t>(t)];
            mine.reserve(static_cast<std::size_t>(o.perThread));
            for (int i = 0; i < o.perThread && !killed; ++i) {
                const std::string body = "sendRequest=categorie&categorie=" + std::to_string(i % 9) +
                                         "&uitgave=13&platform=and&medium=SP&AppGUID=BENCH-" +
                                         std::to_string(t);
                const auto before = steady_clock::now();
                const auto res = cli.Post("/app_bi.php", body, "application/x-www-form-urlencoded");
                if (res && res->status == 200 && res->body == "status=ok") {
                    mine.push_back(duration<double, std::milli>(steady_clock::now() - before).count());
                    ++acknowledged;
                } else if (res && res->status == 503) {
                    ++busy;
                } else {
                    ++failed;
                }
            }
        });
    }
    if (o.killAfterMs > 0) {
        std::this_thread::sleep_for(milliseconds(o.killAfterMs));
        killed = true;
        server.kill();
    }
    for (auto& w : workers) w.join();
    const double seconds = duration<double>(steady_clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    const double p99 =
        all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(all.size() * 0.99))];
    if (o.killAfterMs > 0) {
        // Started again, the server recovers its write-ahead log; then the file is counted.
        zdv::server::testing::ServerProcess again(dir.path(), options, o.binary);
        again.stop();
    } else {
        server.stop();
    }
    const long long stored = o.postgres
                                 ? zdv::server::testing::queryNumber(database, "SELECT COUNT(*) FROM stats")
                                 : zdv::server::testing::countRows(dir.path(), "stats");
    const long long lost = std::max(0LL, acknowledged.load() - stored);
    std::printf("reports on %s: %d threads, %d acknowledged, %d busy (503), %d failed%s\n",
                o.postgres ? "PostgreSQL" : "SQLite", o.threads, acknowledged.load(), busy.load(),
                failed.load(), o.killAfterMs > 0 ? " (server killed during the load)" : "");
    std::printf("in the database: %lld\n", stored);
    if (syncMs > 0)
        std::printf(
            "disk: a 4 KB fdatasync takes %.2f ms (median) here, so %d connections that each wait for "
            "one sync get at most %.0f reports/s\n",
            syncMs, o.threads, o.threads / syncMs * 1000.0);
    std::printf("reports/s %.0f p99_ms %.2f lost %lld\n", acknowledged.load() / seconds, p99, lost);
    const bool clean = o.killAfterMs > 0 ? true : failed == 0;
    return lost == 0 && clean ? 0 : 1;
}
