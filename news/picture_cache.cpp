/*
 * Answers picture requests from one entry per address: get() queues the asker behind a fetch or,
 * when the reply is kept, hands it over from a timed event, and arrived() serves the queue. A
 * ticket waits in the queue or in handOvers_, so cancel() looks in both.
 */
#include "news/picture_cache.h"

#include <algorithm>

namespace news {

PictureCache::~PictureCache() {
    for (auto& [url, e] : entries_) {
        if (e.request) http_.cancel(*e.request);
    }
}

PictureCache::Ticket PictureCache::get(const std::string& url, platform::HttpCallback done) {
    const Ticket t = nextTicket_++;
    Entry& e = entries_[url];
    if (e.reply) {
        const platform::HttpResponse reply = *e.reply;
        handOvers_.emplace(t, stage::Delay(sched_, 0, [this, t, reply, done = std::move(done)] {
                               handOvers_.erase(t);
                               done(reply);
                           }));
        return t;
    }
    e.waiting.emplace_back(t, std::move(done));
    if (!e.request) {
        e.request = http_.get(url, [this, url](const platform::HttpResponse& r) { arrived(url, r); });
    }
    return t;
}

void PictureCache::arrived(const std::string& url, const platform::HttpResponse& r) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    Entry& e = it->second;
    // Cleared before the callbacks, so that one asking again after a failure starts a new fetch
    // instead of queueing behind a finished one.
    e.request.reset();
    if (r.ok) e.reply = r;
    // Those waiting may ask again from their callbacks.
    auto waiting = std::move(e.waiting);
    e.waiting.clear();
    for (auto& [ticket, done] : waiting) done(r);
}

void PictureCache::cancel(Ticket t) {
    handOvers_.erase(t);
    for (auto& [url, e] : entries_) {
        std::erase_if(e.waiting, [t](const auto& w) { return w.first == t; });
    }
}

}  // namespace news
