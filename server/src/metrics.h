#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace zdv::server {

// What the server counts for its operators, written out in the Prometheus text format. Each
// count has one place that feeds it: the HTTP server every answer, the database's writer its
// batches, errors and retries. What is only a present state (the write queue, the proxy's
// fetches) is read from its owner when the metrics are asked for.
class Metrics {
  public:
    // Upper bounds of the request-duration histogram, in seconds.
    static constexpr std::array<double, 14> durationBounds{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                           0.1,    0.25,  0.5,    1,     2.5,  5,     10};
    // Upper bounds of the writer's batch-size histogram, in writes.
    static constexpr std::array<double, 13> batchBounds{1,   2,   4,   8,    16,   32,  64,
                                                        128, 256, 512, 1024, 2048, 4096};

    // An answer sent: route is the pattern that matched (empty when none did).
    void answered(std::string_view route, int status, std::chrono::nanoseconds took);
    // One transaction of the writer, with that many writes in it.
    void writerBatch(std::size_t writes);
    // A transaction that failed or met a lost connection, or a database that could not be read.
    void databaseError();
    // A batch written again after it clashed with another server's.
    void databaseRetry();

    struct Present {
        std::size_t writeQueue = 0;
        std::size_t proxyRunning = 0;
        std::uint64_t proxyRefused = 0;
    };
    [[nodiscard]] std::string text(const Present& present) const;

    // Why an upload was refused, by its answer's status.
    [[nodiscard]] static std::string_view uploadRefusal(int status);

  private:
    template <std::size_t N>
    struct Histogram {
        std::array<std::uint64_t, N> counts{};  // not cumulative; past the last bound: count - sum of these
        std::uint64_t count = 0;
        double sum = 0;
        void add(const std::array<double, N>& bounds, double value);
    };
    struct RouteCounts {
        std::map<int, std::uint64_t> statuses;
        Histogram<durationBounds.size()> durations;
    };

    mutable std::mutex mutex_;
    std::map<std::string, RouteCounts, std::less<>> routes_;
    std::map<std::string, std::uint64_t, std::less<>> uploadsRefused_;
    Histogram<batchBounds.size()> batches_;
    std::atomic<std::uint64_t> dbErrors_{0};
    std::atomic<std::uint64_t> dbRetries_{0};
};

}  // namespace zdv::server
