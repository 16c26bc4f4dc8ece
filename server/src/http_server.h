#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http.h"

namespace zdv::server {

struct ServerLimits {
    std::size_t maxBody = 5 * 1024 * 1024;  // however the body is framed
    std::size_t maxHead = 64 * 1024;        // request line and headers
    // From the first byte of a request until its head is complete: a slower client is dropped.
    std::chrono::milliseconds headTimeout{10000};
    std::chrono::milliseconds keepAliveTimeout{5000};  // an idle connection between requests
    std::chrono::milliseconds bodyTimeout{30000};
    std::chrono::milliseconds writeTimeout{30000};
    // Threads that read and write; waiting connections take none of them.
    int ioThreads = 4;
    // Threads that run the routes that may wait.
    int workers = 64;
    // Held before every reply but those of quick routes, to try a client on a slow network.
    std::chrono::milliseconds replyDelay{0};
    // Front ends (HAProxy) whose PROXY protocol line names the client; from any other peer such a
    // line is refused, and the peer is the client.
    std::vector<std::string> trustedProxies;
    // Where a request refused before its route, or a client too slow, is told with the reason;
    // standard error when empty.
    std::function<void(const std::string&)> log;
};

// An event-driven HTTP/1.1 server on 127.0.0.1: idle and slow connections cost a socket and a
// timer, never a thread.
class HttpServer {
  public:
    HttpServer(const Router& router, ServerLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1 on port (0: any free one); returns the port or -1.
    int bind(int port);
    // Serves until stop(); false when serving could not start.
    bool run();
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zdv::server
