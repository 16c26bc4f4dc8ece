#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/http.h"
#include "stage/scheduler.h"

namespace news {

// Pictures of this run by address: each address is fetched once, and who asks for it again, or
// while it is on its way, gets the same reply. A failed fetch is not kept: a later ask tries again.
// A kept reply comes as an event of its own, as a reply from the network would.
class PictureCache {
  public:
    using Ticket = std::uint64_t;
    PictureCache(platform::Http& http, stage::Scheduler& sched) : http_(http), sched_(sched) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    Ticket get(const std::string& url, platform::HttpCallback done);
    // The asker no longer wants its reply; a fetch others wait for goes on.
    void cancel(Ticket t);

  private:
    struct Entry {
        std::optional<platform::HttpResponse> reply;
        std::optional<platform::RequestId> request;
        std::vector<std::pair<Ticket, platform::HttpCallback>> waiting;
    };
    void arrived(const std::string& url, const platform::HttpResponse& r);

    platform::Http& http_;
    stage::Scheduler& sched_;
    std::unordered_map<std::string, Entry> entries_;
    std::map<Ticket, stage::Delay> handOvers_;
    Ticket nextTicket_ = 1;
};

}  // namespace news
