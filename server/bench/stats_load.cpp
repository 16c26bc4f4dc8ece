// Sends a bounded load of statistics reports from several threads, then prints the throughput
// and the 99th percentile latency and checks that every accepted report is in the database.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server_process.h"

int main(int argc, char** argv) {
    using namespace std::chrono;
    const int threads = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 64) : 8;
    const int perThread = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 10000) : 250;
    zdv::server::testing::TempDir dir;
    zdv::server::testing::ServerProcess server(dir.path());

    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(threads));
    std::atomic<int> accepted{0}, failed{0};
    const auto start = steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            auto cli = server.client(10);
            cli.set_keep_alive(true);
            for (int i = 0; i < perThread; ++i) {
                const std::string body = "sendRequest=categorie&categorie=" + std::to_string(i % 9) +
                                         "&uitgave=13&platform=and&medium=SP&AppGUID=BENCH-" +
                                         std::to_string(t);
                const auto before = steady_clock::now();
                const auto res = cli.Post("/app_bi.php", body, "application/x-www-form-urlencoded");
                latencies[static_cast<std::size_t>(t)].push_back(
                    duration<double, std::milli>(steady_clock::now() - before).count());
                (res && res->status == 200 ? accepted : failed)++;
            }
        });
    }
    for (auto& w : workers) w.join();
    const double seconds = duration<double>(steady_clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    const double p99 = all[std::min(all.size() - 1, static_cast<std::size_t>(all.size() * 0.99))];
    server.stop();
    const long long stored = zdv::server::testing::countRows(dir.path(), "stats");
    std::printf("reports: %d sent by %d threads, %d accepted, %d failed\n", threads * perThread, threads,
                accepted.load(), failed.load());
    std::printf("throughput: %.0f reports/s, p99 latency: %.2f ms\n", all.size() / seconds, p99);
    std::printf("in the database: %lld (%s)\n", stored, stored == accepted ? "none lost" : "LOST REPORTS");
    return stored == accepted && failed == 0 ? 0 : 1;
}
