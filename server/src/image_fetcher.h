#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "web_address.h"

namespace zdv::server {

struct Fetched {
    enum class Outcome { ok, timedOut, unreachable, tooLarge };
    Outcome outcome = Outcome::unreachable;
    int status = 0;
    std::string contentType;
    std::string body;
};

// Fetches outside images for the proxy on threads of its own, event-driven, each under one
// deadline for the whole exchange, and no more than a set number at once: slow image hosts
// can neither hold the workers that serve the app nor pile up fetches without end.
class ImageFetcher {
  public:
    struct Limits {
        std::chrono::milliseconds deadline{10000};
        std::size_t maxRunning = 32;
        std::size_t maxBody = 5 * 1024 * 1024;
    };
    explicit ImageFetcher(Limits limits);
    ~ImageFetcher();
    ImageFetcher(const ImageFetcher&) = delete;
    ImageFetcher& operator=(const ImageFetcher&) = delete;

    // False, at once, when maxRunning fetches are running; otherwise done is called once, on one
    // of the fetcher's threads. The request carries the given extra header.
    bool fetch(const WebAddress& address, std::pair<std::string, std::string> header,
               std::function<void(Fetched)> done);
    // Fetches under way now, and those refused so far because maxRunning were.
    [[nodiscard]] std::size_t running() const;
    [[nodiscard]] std::uint64_t refused() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zdv::server
