#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace zdv::server::testing {

// An outside web host on a loopback port, for the image proxy to fetch from: to every connection
// it sends the same reply, all at once or a byte per interval, then closes it.
class FakeHost {
  public:
    explicit FakeHost(std::string reply,
                      std::chrono::milliseconds byteInterval = std::chrono::milliseconds{0});
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:port", as the proxy's list names it.
    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    void serve(std::stop_token stop);

    std::string reply_;
    std::chrono::milliseconds interval_;
    int listener_ = -1;
    int port_ = 0;
    std::jthread thread_;
};

// A reply an HTTP server would send, with the given type and body.
std::string httpReply(const std::string& contentType, const std::string& body);

}  // namespace zdv::server::testing
