#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "modules/module_host.h"
#include "modules/tweet_feed.h"
#include "platform/device.h"
#include "platform/http.h"

namespace modules {

struct WallTweets {
    std::vector<Tweet> tweets;
    // Drawn from the kept list: the offline note for the wall's page; empty for a fresh list.
    std::string offline;
};

// The tweets a wall draws for the reply to its tweet list request. A list that came and reads well
// is kept under `key` (a name of the app's: the list's address is the edition file's to fill);
// without any reply (no connection, the port's timeout) the list kept under `key` is read the same
// way and the host is told, so that the offline note shows. A kept list that no longer reads as
// one is dropped. nullopt: nothing to draw, the wall says so.
[[nodiscard]] std::optional<WallTweets> wallTweets(platform::Device& device, ModuleHost& host,
                                                   const std::string& key, const platform::HttpResponse& r,
                                                   std::size_t limit);

}  // namespace modules
