// Sends a bounded load of statistics reports over keep-alive connections, one per thread, then
// prints the throughput and the 99th percentile latency and checks that every acknowledged
// report is in the database. With --kill-after-ms the server is killed (SIGKILL) in the middle of
// the load and started again before counting, as after a crash. With --postgres the server (and the
// reference below) keep the reports in a PostgreSQL of their own (fsync on, in the same temporary
// folder) instead of SQLite.
//
//   zandvoeter-server-bench [THREADS] [REPORTS_PER_THREAD] [--kill-after-ms N] [--postgres] [--server BINARY]
//
// Beside it, on the same disk, a reference: as many threads handing the same rows straight to the
// server's own database writer (same table, same group commit, no HTTP).
//
// The last line reads "reports/s N p99_ms N lost N reference_reports_per_s N".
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

#include "clock.h"
#include "db.h"
#include "postgres_cluster.h"
#include "server_process.h"
#include "store_stats.h"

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

// A report as the route stores it.
zdv::server::store::StatsReport report(int thread, int i) {
    return {zdv::server::formatStamp(std::chrono::system_clock::now()),
            "categorie",
            std::int64_t{13},
            "and",
            "SP",
            "BENCH-" + std::to_string(thread),
            std::int64_t{i % 9},
            std::monostate{},
            std::monostate{}};
}

// What a load got: the count of each outcome, the latencies of the acknowledged and the time.
struct Tally {
    explicit Tally(int threads) : latencies(static_cast<std::size_t>(threads)) {}
    std::atomic<int> acknowledged{0}, busy{0}, failed{0};
    std::vector<std::vector<double>> latencies;
    double seconds = 0;
};

// Threads that each hand `count` rows straight to the writer, waiting for each commit.
void referenceRound(zdv::server::Db& db, int threads, int count, Tally& tally) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < count; ++i) {
                if (zdv::server::store::addStatsReport(db, report(t, i)))
                    ++tally.acknowledged;
                else
                    ++tally.failed;
            }
        });
    }
    for (auto& w : workers) w.join();
    tally.seconds += duration<double>(steady_clock::now() - start).count();
}

// Threads that each send `count` reports over their keep-alive connection.
void httpRound(std::vector<std::unique_ptr<httplib::Client>>& clients, int count,
               const std::atomic<bool>& killed, Tally& tally) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < clients.size(); ++t) {
        workers.emplace_back([&, t] {
            auto& cli = *clients[t];
            auto& mine = tally.latencies[t];
            for (int i = 0; i < count && !killed; ++i) {
                const std::string body = "sendRequest=categorie&categorie=" + std::to_string(i % 9) +
                                         "&uitgave=13&platform=and&medium=SP&AppGUID=BENCH-" +
                                         std::to_string(t);
                const auto before = steady_clock::now();
                const auto res = cli.Post("/app_bi.php", body, "application/x-www-form-urlencoded");
                if (res && res->status == 200 && res->body == "status=ok") {
                    mine.push_back(duration<double, std::milli>(steady_clock::now() - before).count());
                    ++tally.acknowledged;
                } else if (res && res->status == 503) {
                    ++tally.busy;
                } else {
                    ++tally.failed;
                }
            }
        });
    }
    for (auto& w : workers) w.join();
    tally.seconds += duration<double>(steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono;
    const Options o = parse(argc, argv);
    zdv::server::testing::TempDir dir;
    const double syncMs = syncMilliseconds(dir.path());
    std::unique_ptr<zdv::server::testing::PostgresCluster> cluster;
    std::vector<std::string> options;
    std::string database, referenceDatabase;
    std::string error;
    if (o.postgres) {
        cluster = zdv::server::testing::PostgresCluster::start(dir.path() / "postgres", true, error);
        if (cluster) database = cluster->createDatabase(error);
        if (!database.empty()) referenceDatabase = cluster->createDatabase(error);
        if (referenceDatabase.empty()) {
            std::fprintf(stderr, "no PostgreSQL: %s\n", error.c_str());
            return 1;
        }
        options = {"--database", database};
    }
    zdv::server::testing::ServerProcess server(dir.path(), options, o.binary);
    // The reference's writer on a database of its own of the same kind.
    std::unique_ptr<zdv::server::Db> reference;
    if (o.killAfterMs == 0)
        reference = o.postgres ? zdv::server::Db::openPostgres(referenceDatabase, error)
                               : zdv::server::Db::open(dir.path() / "reference.sqlite", error);
    if (o.killAfterMs == 0 && !reference) {
        std::fprintf(stderr, "reference database: %s\n", error.c_str());
        return 1;
    }

    Tally http(o.threads), direct(o.threads);
    std::atomic<bool> killed{false};
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int t = 0; t < o.threads; ++t) {
        clients.push_back(std::make_unique<httplib::Client>(server.client(10)));
        clients.back()->set_keep_alive(true);
        clients.back()->set_tcp_nodelay(true);
    }
    if (o.killAfterMs > 0) {
        std::thread killer([&] {
            std::this_thread::sleep_for(milliseconds(o.killAfterMs));
            killed = true;
            server.kill();
        });
        httpRound(clients, o.perThread, killed, http);
        killer.join();
    } else {
        // In turns, so that both meet the same disk: what others on the machine do to it changes
        // from second to second. The connections stay open from one turn to the next.
        constexpr int rounds = 4;
        for (int r = 0; r < rounds; ++r) {
            const int count = o.perThread / rounds + (r < o.perThread % rounds ? 1 : 0);
            referenceRound(*reference, o.threads, count, direct);
            httpRound(clients, count, killed, http);
        }
    }
    std::vector<double> all;
    for (const auto& l : http.latencies) all.insert(all.end(), l.begin(), l.end());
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
    const long long lost = std::max(0LL, http.acknowledged.load() - stored);
    std::printf("reports on %s: %d threads, %d acknowledged, %d busy (503), %d failed%s\n",
                o.postgres ? "PostgreSQL" : "SQLite", o.threads, http.acknowledged.load(), http.busy.load(),
                http.failed.load(), o.killAfterMs > 0 ? " (server killed during the load)" : "");
    std::printf("in the database: %lld\n", stored);
    if (syncMs > 0)
        std::printf(
            "disk: a 4 KB fdatasync takes %.2f ms (median) here, so %d connections that each wait for "
            "one sync get at most %.0f reports/s\n",
            syncMs, o.threads, o.threads / syncMs * 1000.0);
    const double perSecond = http.seconds > 0 ? http.acknowledged.load() / http.seconds : 0.0;
    const double referencePerSecond = direct.seconds > 0 ? direct.acknowledged.load() / direct.seconds : 0.0;
    if (referencePerSecond > 0)
        std::printf(
            "reference: %d threads handing the same rows straight to the database writer, in turns "
            "with the load: %.0f reports/s; over HTTP %.2fx that\n",
            o.threads, referencePerSecond, perSecond / referencePerSecond);
    std::printf("reports/s %.0f p99_ms %.2f lost %lld reference_reports_per_s %.0f\n", perSecond, p99, lost,
                referencePerSecond);
    const bool clean = o.killAfterMs > 0 ? true : http.failed == 0 && direct.failed == 0;
    return lost == 0 && clean ? 0 : 1;
}
