// What hostile pictures cost the upload check: the time to refuse a picture of 5,000 scans, with
// the scan cap and without it, and the server's peak memory while a burst of damaged 4096x4096
// pictures arrives at once, with the usual few decodes at a time and with as many as arrive.
//
//   zandvoeter-server-jpeg [BURST]
//
// The last line reads "scans5000_ms N scans5000_budget_ms N scans5000_open_ms N burst N peak_kb N
// peak_kb_ungated N refused N later N other N".
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "jpeg_check.h"
#include "server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zdv::server;
using namespace zdv::server::testing;

double millisecondsFor(const std::string& bytes, const JpegLimits& limits) {
    const auto before = Clock::now();
    const auto problem = jpegProblem(bytes, limits);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    std::printf("  %zu bytes: %s in %.1f ms\n", bytes.size(), problem ? problem->c_str() : "accepted", ms);
    return ms;
}

// The process's peak resident memory (VmHWM) in kB.
long peakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
    return -1;
}

struct Burst {
    long peak = 0;
    int refused = 0, later = 0, other = 0;
};

Burst burst(int count, int decodes, const std::string& damaged) {
    TempDir dir;
    std::ofstream(dir.path() / "server.ini") << "jpeg_decodes=" << decodes << "\n";
    ServerProcess server(dir.path() / "data", {"--settings", (dir.path() / "server.ini").string()});
    auto cli = server.client();
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(registerIllustration(cli, "0.5" + std::to_string(i)));
    const auto answered = uploadAtOnce(server, keys, damaged);
    return {peakKb(server.pid()), answered.refused, answered.later, answered.other};
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    const std::string hostile = withScansRepeated(encodedJpeg(4096, 4096, true), 5000);
    std::printf("5000 scans over 4096x4096, with the usual limits:\n");
    const double capped = millisecondsFor(hostile, {});
    std::printf("the same without the scan cap, with the time budget alone:\n");
    const double budgeted = millisecondsFor(hostile, {100000, JpegLimits{}.decodeBudget});
    std::printf("the same without either:\n");
    const double open = millisecondsFor(hostile, {100000, std::chrono::minutes(10)});

    std::string damaged = encodedJpeg(4096, 4096, true);
    damaged.resize(damaged.size() * 6 / 10);
    const Burst gated = burst(count, 4, damaged);
    std::printf("%d damaged 4096x4096 pictures at once, 4 decodes at a time: peak %ld kB\n", count,
                gated.peak);
    const Burst ungated = burst(count, 256, damaged);
    std::printf("the same with up to 256 decodes at a time: peak %ld kB\n", ungated.peak);
    std::printf(
        "scans5000_ms %.1f scans5000_budget_ms %.1f scans5000_open_ms %.1f burst %d peak_kb %ld "
        "peak_kb_ungated %ld refused %d later %d other %d\n",
        capped, budgeted, open, count, gated.peak, ungated.peak, gated.refused, gated.later, gated.other);
    return 0;
}
