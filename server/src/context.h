#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "clock.h"
#include "config.h"
#include "content.h"
#include "db.h"

namespace zdv::server {

struct Request;

// Lets waiting handlers (the hanging fault, the reply delay) end when the server stops.
class Shutdown {
  public:
    void trigger();
    // True when the server stops before the time is up.
    bool waitFor(std::chrono::milliseconds time);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
};

struct Context {
    Config config;
    Content content;
    Db& db;
    Clock clock;
    Shutdown shutdown;
    int port = 0;  // the port actually bound

    // "http://host:port/" where readers reach the server, for every address the server writes:
    // the base_url setting, else this host. Never the Host header: a cache in front would keep
    // whatever a client put there for every reader.
    std::string publicBase() const;
    // Hosts the image proxy may fetch from.
    bool proxyMayFetch(std::string_view hostAndPort) const;
};

}  // namespace zdv::server
