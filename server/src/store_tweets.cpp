/*
 * Stores tweets and reads back the last 200, matching columns to struct fields by position.
 */
#include "store_tweets.h"

namespace zdv::server::store {

DbWrite addTweet(Db& db, std::int64_t createdAt, const std::string& name, const std::string& text,
                 const DbValue& inReplyTo) {
    return db.execute("INSERT INTO tweets(created_at, name, text, in_reply_to) VALUES (?, ?, ?, ?)",
                      {createdAt, name, text, inReplyTo});
}

std::vector<StoredTweet> latestTweets(Db& db) {
    std::vector<StoredTweet> out;
    // Ordered by id, so the limit keeps the last rows inserted whatever their created_at;
    // allTweets sorts by time afterwards.
    for (const auto& r : db.query("SELECT id, created_at, name, text FROM tweets ORDER BY id DESC LIMIT 200"))
        out.push_back({r.integer(0), r.integer(1), r.text(2), r.text(3)});
    return out;
}

}  // namespace zdv::server::store
