#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db.h"

// Tweets readers posted through the demo tweet form (table tweets).
namespace zdv::server::store {

struct StoredTweet {
    std::int64_t id = 0;
    std::int64_t createdAt = 0;  // seconds since 1970
    std::string name;
    std::string text;
};

// inReplyTo: the number of the tweet answered, or empty.
DbWrite addTweet(Db& db, std::int64_t createdAt, const std::string& name, const std::string& text,
                 const DbValue& inReplyTo);
// The newest 200.
std::vector<StoredTweet> latestTweets(Db& db);

}  // namespace zdv::server::store
