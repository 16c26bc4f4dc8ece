// Starts image fetches through the proxy from a host that sends a byte now and then, all at once,
// and meanwhile times a reader's tip and /health on fresh connections; then waits for the fetches
// and counts how each ended.
//
//   zandvoeter-server-proxy [FETCHES] [SAMPLES] [--drip-ms N] [--server BINARY]
//
// The last line reads "tip_p99_ms N health_p99_ms N proxy_504 N proxy_503 N proxy_other N
// proxy_max_ms N".
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_host.h"
#include "server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zdv::server::testing;

struct Options {
    int fetches = 100;
    int samples = 20;
    int dripMs = 500;
    std::string binary = ZDV_SERVER_BINARY;
};

Options parse(int argc, char** argv) {
    Options o;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--drip-ms") == 0 && hasValue) {
            o.dripMs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--server") == 0 && hasValue) {
            o.binary = argv[++i];
        } else {
            const int value = std::max(1, std::atoi(argv[i]));
            if (positional == 0) o.fetches = value;
            if (positional == 1) o.samples = value;
            ++positional;
        }
    }
    return o;
}

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// With the default 20 samples, 0.99 gives 19.8 and so index 19, the largest: the p99 then equals
// the maximum.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * p))];
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    // Long enough that no fetch could finish before the proxy's deadline.
    const FakeHost slow(httpReply("image/jpeg", std::string(400, 'x')), std::chrono::milliseconds(o.dripMs));
    TempDir dir;
    const auto settings = dir.path() / "server.ini";
    // The temporary stream closes at the end of this statement, so the settings are written out
    // before the server starts and reads them.
    std::ofstream(settings) << "proxy_allow=" << slow.hostAndPort() << "\n";
    ServerProcess server(dir.path() / "data", {"--settings", settings.string()}, o.binary);

    // The fetch threads hold references to these, so they are declared before the thread list and
    // outlive it.
    std::atomic<int> timedOut{0}, busy{0}, other{0};
    std::atomic<double> longest{0};
    std::vector<std::jthread> fetches;
    for (int i = 0; i < o.fetches; ++i) {
        fetches.emplace_back([&] {
            auto cli = server.client(60);
            const auto start = Clock::now();
            const auto res = cli.Get("/xml_proxy.php?url=http://" + slow.hostAndPort() + "/foto.jpg");
            const double ms = since(start);
            // A fetch without any answer ends up under other, together with every status except
            // 504 and 503.
            if (res && res->status == 504)
                ++timedOut;
            else if (res && res->status == 503)
                ++busy;
            else
                ++other;
            // Raises the maximum without a lock. Say this fetch took 6000 ms and seen is 5000: if
            // another thread stores 7000 first, the exchange fails, loads 7000 into seen and the
            // loop ends.
            for (double seen = longest; ms > seen && !longest.compare_exchange_weak(seen, ms);) {
            }
        });
    }
    // Gives the fetches half a second to get under way, so that the samples are taken while the
    // proxy is busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<double> tips, health;
    int failed = 0;
    // The sample number is appended to the title, so each tip sent has a different one.
    const std::string tip =
        "sendRequest=tip_artikel&artikel=Tijdens+de+proxy&uitgave=13&AppGUID=0A1B2C3D-4E5F-6071-8293-"
        "A4B5C6D7E8F9&titel=Meting+";
    for (int i = 0; i < o.samples; ++i) {
        auto cli = server.client(60);
        auto start = Clock::now();
        const auto res = cli.Post("/content_control_file.php", tip + std::to_string(i),
                                  "application/x-www-form-urlencoded");
        tips.push_back(since(start));
        if (!res || res->status != 200) ++failed;
        // Restarted so that the /health time leaves out the tip before it. Each sample can add two
        // failures, one for each request.
        start = Clock::now();
        const auto h = cli.Get("/health");
        health.push_back(since(start));
        if (!h || h->status != 200) ++failed;
    }
    std::printf(
        "during %d fetches from a host sending a byte every %d ms: tip p50 %.2f max %.2f ms; "
        "/health p50 %.2f max %.2f ms; %d failed\n",
        o.fetches, o.dripMs, percentile(tips, 0.5), percentile(tips, 1.0), percentile(health, 0.5),
        percentile(health, 1.0), failed);
    // Destroying a std::jthread joins it, so this waits for every fetch to end. It must come
    // before the tallies are printed, or fetches still running would be left out.
    fetches.clear();
    std::printf(
        "tip_p99_ms %.2f health_p99_ms %.2f proxy_504 %d proxy_503 %d proxy_other %d proxy_max_ms %.0f\n",
        percentile(tips, 0.99), percentile(health, 0.99), timedOut.load(), busy.load(), other.load(),
        longest.load());
    // The exit status depends on the tips and /health alone; how the proxy fetches ended is
    // reported but does not change it.
    return failed == 0 ? 0 : 1;
}
