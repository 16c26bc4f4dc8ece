/*
 * Builds the tweet list and turns a tweet's plain text into HTML. allTweets merges the sample
 * tweets from the content with the stored ones and sorts them by time. tweetHtml walks the text
 * once, from left to right, and passes each piece of it through escapeHtml before adding its own
 * markup.
 */
#include "tweets.h"

#include <algorithm>

#include "items.h"
#include "store_tweets.h"
#include "text.h"

namespace zdv::server {
namespace {

// Bytes from 0x80 up count as word characters, so a UTF-8 letter such as é (two bytes) does not
// split a word.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (static_cast<unsigned char>(c) & 0x80);
}

}  // namespace

std::vector<TweetView> allTweets(Context& ctx, const std::string& base) {
    const auto now = ctx.clock.now();
    std::vector<TweetView> out;
    for (const auto& t : ctx.content.tweets) {
        // The age is taken off the time rounded down to the minute, so requests within one minute
        // give a sample the same time.
        out.push_back({t.id, t.user, absoluteUrl(base, t.avatar),
                       std::chrono::floor<std::chrono::minutes>(now) - t.age, t.text, true});
    }
    for (const auto& t : store::latestTweets(ctx.db)) {
        // The offset sets the ids of stored tweets apart: row 12 becomes 900000012.
        out.push_back({std::to_string(900000000 + t.id), t.name, base + "img/avatar-lezer.png",
                       TimePoint{std::chrono::seconds{t.createdAt}}, t.text});
    }
    // Stable, so at equal times samples stay ahead of stored tweets, and a higher row id ahead of
    // a lower one.
    std::stable_sort(out.begin(), out.end(),
                     [](const TweetView& a, const TweetView& b) { return a.created > b.created; });
    return out;
}

std::string tweetHtml(const std::string& text, const std::string& highlight, const std::string& base) {
    const std::string wanted = toLower(highlight);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const bool wordStart = isWordChar(c) && (i == 0 || !isWordChar(text[i - 1]));
        // A lone @ or # with no word character after it is ordinary text and falls through to the
        // last branch.
        if ((c == '@' || c == '#') && i + 1 < text.size() && isWordChar(text[i + 1])) {
            std::size_t end = i + 1;
            while (end < text.size() && isWordChar(text[end])) ++end;
            const std::string word = text.substr(i + 1, end - i - 1);
            if (c == '@') {
                out += "@<a class=\"tweet-url username\" href=\"" +
                       escapeHtml(base + "tweets/user.php?name=" + encodeUrlComponent(word)) +
                       "\" rel=\"nofollow\">" + escapeHtml(word) + "</a>";
            } else if (!wanted.empty() && toLower(word) == wanted) {
                out += "#<em>" + escapeHtml(word) + "</em>";
            } else {
                out += "#" + escapeHtml(word);
            }
            i = end;
        } else if (wordStart && !wanted.empty()) {
            // The whole word is taken before comparing, so "storm" marks "Storm" but not
            // "stormen".
            std::size_t end = i;
            while (end < text.size() && isWordChar(text[end])) ++end;
            const std::string word = text.substr(i, end - i);
            out += toLower(word) == wanted ? "<em>" + escapeHtml(word) + "</em>" : escapeHtml(word);
            i = end;
        } else {
            out += escapeHtml(std::string(1, c));
            ++i;
        }
    }
    return out;
}

}  // namespace zdv::server
