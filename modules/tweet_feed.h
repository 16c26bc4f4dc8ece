#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modules {

struct Tweet {
    std::string id;
    std::string text;  // an HTML fragment
    std::string created_at;
    std::string name;
    std::string avatar;
};

// The tweets under `statuses`, in document order, at most `limit`; none when the text is not XML.
[[nodiscard]] std::vector<Tweet> readTweets(std::string_view xml, std::size_t limit,
                                            std::string_view contentType = {});
// The same, or nullopt when the text is no tweet list (not XML, or without `statuses`).
[[nodiscard]] std::optional<std::vector<Tweet>> readTweetList(std::string_view xml, std::size_t limit,
                                                              std::string_view contentType = {});
// Highlighted words and mentions in blue.
[[nodiscard]] std::string recolour(std::string text);
// "Wed Aug 27 13:08:45 +0000 2008" -> "27-08-2008 13:08:45", the time as written.
[[nodiscard]] std::string wallTime(const std::string& createdAt);
// The wall page: avatar, text and author line per tweet, then a rule. The text stays HTML; the
// name and the avatar address are plain values and are escaped. `title` is the head's title element.
// A wall drawn from its kept list begins with the `offline` note and leaves the avatars out: they
// are pictures from outside that need the network.
[[nodiscard]] std::string buildWallPage(const std::string& title, const std::vector<Tweet>& tweets, bool ios,
                                        const std::function<std::string(const Tweet&)>& authorLine,
                                        const std::string& offline = {});

}  // namespace modules
