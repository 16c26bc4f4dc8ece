#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "modules/tweet_feed.h"
#include "text/html_escape.h"

// The tweet service's reply, read and turned into the wall page as the app does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const auto tweets = modules::readTweets(xml, 15);
    if (tweets.size() > 15) std::abort();
    for (const auto& t : tweets) (void)modules::wallTime(t.created_at);
    (void)modules::buildWallPage("Stelling", tweets, true, [](const modules::Tweet& t) {
        return "<i>" + text::escapeHtml(t.name) + " - " + modules::wallTime(t.created_at) + "</i>";
    });
    return 0;
}
