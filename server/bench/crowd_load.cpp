// Holds many idle connections and many that drip their request head one byte at a time, all
// from this one client, and meanwhile measures how long /health and a statistics report take on
// a fresh connection; the same is measured first without the crowd. Connections the server drops
// are opened again, so the crowd stays at its size; slow heads dropped are counted.
//
//   zandvoeter-server-crowd [IDLE] [DRIP] [SAMPLES] [--drip-ms N] [--hold-s N] [--server BINARY]
//
// The last line reads "health_p99_ms N report_p99_ms N timeouts N drip_dropped N".
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int idle = 1000;
    int drip = 100;
    int samples = 200;
    int dripMs = 1000;
    int holdSeconds = 12;
    std::string binary = ZDV_SERVER_BINARY;
};

Options parse(int argc, char** argv) {
    Options o;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--drip-ms") == 0 && hasValue) {
            o.dripMs = std::max(10, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--hold-s") == 0 && hasValue) {
            o.holdSeconds = std::max(0, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--server") == 0 && hasValue) {
            o.binary = argv[++i];
        } else {
            const int value = std::max(0, std::atoi(argv[i]));
            if (positional == 0) o.idle = value;
            if (positional == 1) o.drip = value;
            if (positional == 2) o.samples = std::max(1, value);
            ++positional;
        }
    }
    return o;
}

// One connection of the crowd: idle ones send nothing, drip ones a byte of a head at a time.
struct Member {
    int fd = -1;
    bool drips = false;
    std::size_t sent = 0;
    Clock::time_point opened;
};

// 251 bytes in all, so at the default of one byte a second a head needs over four minutes, far
// longer than the default hold of 12 seconds.
const std::string slowHead =
    "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(200, 'z') + "\r\n\r\n";

// Keeps the connections open from a thread of its own. The constructor opens them all before that
// thread starts and the destructor closes them after it has ended, so the member list needs no
// lock; the counters the main thread reads meanwhile are atomic.
class Crowd {
  public:
    Crowd(int port, const Options& o) : port_(port), dripEvery_(o.dripMs) {
        // The idle members come first: with 1000 idle and 100 dripping, indexes 1000 to 1099 drip.
        for (int i = 0; i < o.idle + o.drip; ++i) members_.push_back({-1, i >= o.idle, 0, {}});
        for (auto& m : members_) reopen(m);
        thread_ = std::jthread([this](std::stop_token stop) { tend(stop); });
    }
    ~Crowd() {
        // The thread must have ended before the descriptors are closed, as it polls them and may
        // replace them until then.
        thread_.request_stop();
        thread_.join();
        for (auto& m : members_)
            if (m.fd >= 0) close(m.fd);
    }
    int open() const { return open_; }
    int idleDropped() const { return idleDropped_; }
    int dripDropped() const { return dripDropped_; }
    // The sum of the lifetimes over the number of drops, or 0 when nothing was dropped, which
    // avoids dividing by zero.
    double dripLifeSeconds() const { return dripDropped_ ? dripLife_ / dripDropped_ : 0.0; }

  private:
    // Also used for the first opening, when fd is still -1. A failed connection leaves fd
    // negative, and the tending loop tries again in its next round.
    void reopen(Member& m) {
        if (m.fd >= 0) close(m.fd);
        m.fd = zdv::server::testing::connectLoopback(port_);
        m.sent = 0;
        m.opened = Clock::now();
    }

    void dropped(Member& m) {
        if (m.drips) {
            ++dripDropped_;
            // The lifetime has to be taken before reopen() resets the opening time. A separate
            // load and store is enough here, because the tending thread is the only writer.
            dripLife_ = dripLife_ + std::chrono::duration<double>(Clock::now() - m.opened).count();
        } else {
            ++idleDropped_;
        }
        reopen(m);
    }

    // Each round polls the whole crowd, replaces what was dropped and, when the time has come,
    // sends one byte on every open dripping connection.
    void tend(const std::stop_token& stop) {
        auto nextDrip = Clock::now();
        std::vector<pollfd> fds(members_.size());
        while (!stop.stop_requested()) {
            int count = 0;
            for (std::size_t i = 0; i < members_.size(); ++i) {
                // poll() skips negative descriptors, so a member without a connection can keep its
                // place and the indexes of both lists stay equal.
                fds[i] = {members_[i].fd, POLLIN | POLLRDHUP, 0};
                if (members_[i].fd >= 0) ++count;
            }
            open_ = count;
            // The 20 ms limit also bounds how long a stop request or a due byte waits when no
            // connection has news.
            poll(fds.data(), fds.size(), 20);
            for (std::size_t i = 0; i < members_.size(); ++i) {
                auto& m = members_[i];
                if (m.fd < 0) {
                    reopen(m);
                    continue;
                }
                if (!(fds[i].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) continue;
                // The bytes are thrown away. If a reply is read before the close shows, the member
                // stays for now; a later round gets 0 from recv() and counts the drop then.
                char scrap[512];
                // Whatever the server says (a timeout, a refusal), the connection ends with it.
                if (recv(m.fd, scrap, sizeof scrap, MSG_DONTWAIT) <= 0 ||
                    fds[i].revents & (POLLHUP | POLLERR))
                    dropped(m);
            }
            if (Clock::now() < nextDrip) continue;
            // Steps from the planned time, not from now, so delays do not add up. After a late
            // round the missed bytes follow at one per round until the plan is caught up.
            nextDrip += dripEvery_;
            for (auto& m : members_) {
                if (!m.drips || m.fd < 0) continue;
                // The remainder starts the head over once all its bytes are sent. MSG_NOSIGNAL
                // keeps a closed connection from ending this process with SIGPIPE, and
                // MSG_DONTWAIT keeps a full one from holding up the rest; either case counts as a
                // drop.
                if (send(m.fd, slowHead.data() + m.sent % slowHead.size(), 1, MSG_NOSIGNAL | MSG_DONTWAIT) ==
                    1)
                    ++m.sent;
                else
                    dropped(m);
            }
        }
    }

    int port_;
    std::chrono::milliseconds dripEvery_;
    std::vector<Member> members_;  // written by the tending thread only, once it runs
    std::atomic<int> open_{0}, idleDropped_{0}, dripDropped_{0};
    std::atomic<double> dripLife_{0};
    std::jthread thread_;
};

struct Figures {
    std::vector<double> health, report;
    int timeouts = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * p))];
}

// Each sample on a new connection, as a new client would come.
Figures measure(const zdv::server::testing::ServerProcess& server, int samples) {
    Figures f;
    const std::string report =
        "sendRequest=sluiten&tijd=4&uitgave=13&platform=and&medium=SP&AppGUID=CROWD-BENCH";
    for (int i = 0; i < samples; ++i) {
        for (const bool health : {true, false}) {
            auto cli = server.client(3);
            cli.set_connection_timeout(3, 0);
            cli.set_tcp_nodelay(true);
            // The client connects when it sends its first request, so the time measured includes
            // setting up the connection.
            const auto before = Clock::now();
            const auto res = health ? cli.Get("/health")
                                    : cli.Post("/app_bi.php", report, "application/x-www-form-urlencoded");
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            // Counts every request without a 200 answer, not just timeouts. Its time still goes
            // into the figures, so failures can raise the p99.
            if (!res || res->status != 200) ++f.timeouts;
            (health ? f.health : f.report).push_back(ms);
        }
    }
    return f;
}

void print(const char* label, const Figures& f) {
    std::printf(
        "%s: /health p50 %.2f p99 %.2f max %.2f ms; report p50 %.2f p99 %.2f max %.2f ms; %d failed\n", label,
        percentile(f.health, 0.5), percentile(f.health, 0.99), percentile(f.health, 1.0),
        percentile(f.report, 0.5), percentile(f.report, 0.99), percentile(f.report, 1.0), f.timeouts);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    rlimit files{};
    // Each member takes a descriptor, and the default crowd of 1100 is more than a common soft
    // limit of 1024. Raising it before the server starts lets a child process inherit the higher
    // limit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    zdv::server::testing::TempDir dir;
    zdv::server::testing::ServerProcess server(dir.path(), {}, o.binary);

    const Figures alone = measure(server, o.samples);
    print("without the crowd", alone);

    // Taken before the crowd opens, so the hold time includes opening the connections and
    // measuring. If these take longer than the hold, the later wait returns at once.
    const auto start = Clock::now();
    Crowd crowd(server.port(), o);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Figures crowded = measure(server, o.samples);
    std::printf("crowd: %d idle and %d dripping (one byte every %d ms) asked, %d open\n", o.idle, o.drip,
                o.dripMs, crowd.open());
    print("with the crowd", crowded);
    std::this_thread::sleep_until(start + std::chrono::seconds(o.holdSeconds));
    std::printf(
        "after %d s: %d dripping connections dropped by the server (after %.1f s on average), %d idle\n",
        o.holdSeconds, crowd.dripDropped(), crowd.dripLifeSeconds(), crowd.idleDropped());
    std::printf("health_p99_ms %.2f report_p99_ms %.2f timeouts %d drip_dropped %d\n",
                percentile(crowded.health, 0.99), percentile(crowded.report, 0.99), crowded.timeouts,
                crowd.dripDropped());
    return 0;
}
