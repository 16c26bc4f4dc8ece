/*
 * Runs HAProxy as a child process between a test and two servers, passing the three addresses to
 * its configuration through environment variables. The constructor picks a port, spawns the
 * program and returns once /health answers 200 through it, so a test can send requests straight
 * away. The destructor ends the child with SIGTERM and waits for it.
 */
#include "haproxy_process.h"

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace zdv::server::testing {
namespace {

constexpr const char* binary = "/usr/sbin/haproxy";

// A port that was free a moment ago.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Port 0 lets the kernel choose, and getsockname reads the choice back; the result stays 0
    // when either call fails.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

}  // namespace

HaproxyProcess::HaproxyProcess(int firstPort, int secondPort) : port_(freePort()) {
    if (!std::filesystem::exists(binary))
        throw std::runtime_error(
            "HAProxy is not installed (no /usr/sbin/haproxy): scripts/install-deps.sh installs it");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("ZDV_LISTEN=127.0.0.1:" + std::to_string(port_));
    env.push_back("ZDV_SERVER1=127.0.0.1:" + std::to_string(firstPort));
    env.push_back("ZDV_SERVER2=127.0.0.1:" + std::to_string(secondPort));
    // The pointers are taken once env is complete: a later push_back could move the strings and
    // leave them dangling.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // -db keeps HAProxy in the foreground, so pid_ stays the process to signal and wait for.
    std::vector<std::string> args{binary, "-q", "-db", "-f", ZDV_HAPROXY_CONFIG};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary, nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start HAProxy");
    httplib::Client cli("127.0.0.1", port_);
    cli.set_connection_timeout(1, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A refused connection gives an empty result and counts as not ready yet.
        if (const auto res = cli.Get("/health"); res && res->status == 200) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("HAProxy does not answer on port " + std::to_string(port_));
}

HaproxyProcess::~HaproxyProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Reaps the child, so that no zombie stays behind.
    waitpid(pid_, nullptr, 0);
}

}  // namespace zdv::server::testing
