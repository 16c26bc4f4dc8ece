/*
 * Picks the source of a wall's tweets: an ok reply, or the kept copy when no reply came at all.
 */
#include "modules/kept_tweets.h"

#include "edition/kept_reading.h"

namespace modules {

std::optional<WallTweets> wallTweets(platform::Device& device, ModuleHost& host, const std::string& key,
                                     const platform::HttpResponse& r, std::size_t limit) {
    if (r.ok) {
        auto tweets = readTweetList(r.body, limit, r.contentType);
        // Only a readable list is kept, so a bad reply never replaces a good copy.
        if (tweets) device.kept().keep({{key, r.body, r.contentType, device.epochMs()}});
        // A reply that is no list still draws, an empty wall, as it always did.
        return WallTweets{tweets ? std::move(*tweets) : std::vector<Tweet>{}, {}};
    }
    // A nonzero status means the server did answer, and a refusal is not covered up with old
    // tweets.
    if (r.status != 0) return std::nullopt;
    const auto copy = device.kept().find(key);
    if (!copy) return std::nullopt;
    auto tweets = readTweetList(copy->bytes, limit, copy->contentType);
    if (!tweets) {
        device.kept().dropUnreadable(key, "not a tweet list");
        return std::nullopt;
    }
    host.bewaardGetoond(*copy);
    return WallTweets{std::move(*tweets), edition::offlineNote(device, copy->fetchedMs)};
}

}  // namespace modules
