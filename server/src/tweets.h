#pragma once

#include <string>
#include <vector>

#include "context.h"

namespace zdv::server {

struct TweetView {
    std::string id;
    std::string user;
    std::string avatar;  // absolute
    TimePoint created;
    std::string text;  // plain text
    // Sent as the search service sends it, the fragment's elements as elements of the reply; readers'
    // tweets go out with their markup escaped, as some proxies pass it on.
    bool asElements = false;
};

// Sample tweets and the ones sent through the tweet page, newest first.
std::vector<TweetView> allTweets(Context& ctx, const std::string& base);
// Plain text as the search service's HTML fragment: the words matching `highlight`
// (case-insensitive, without '#') in <em>, mentions as links to the server's user pages.
std::string tweetHtml(const std::string& text, const std::string& highlight, const std::string& base);

}  // namespace zdv::server
