/*
 * Queues picture addresses and requests them in turn: next() starts one, and its reply, good or
 * failed, clears request_ and calls next() again.
 */
#include "news/large_pictures.h"

#include <algorithm>

namespace news {

LargePictures::~LargePictures() {
    if (request_) http_.cancel(*request_);
}

void LargePictures::fetch(const std::vector<std::string>& urls) {
    for (const auto& u : urls) {
        // insert() comes last, so "undefined" never enters seen_; a repeat, even within one call,
        // gives second == false and is skipped.
        if (!u.empty() && u != "undefined" && seen_.insert(u).second) queue_.push_back(u);
    }
    // A request under way takes up the new addresses when its reply calls next().
    if (!request_) next();
}

void LargePictures::fetchFront(const std::array<itemlijst, 6>& lijsten) {
    constexpr std::size_t kRowsPerBlock = 3;
    std::vector<std::string> urls;
    for (std::size_t n = 1; n <= 4; ++n) {
        for (std::size_t i = 0; i < std::min(kRowsPerBlock, lijsten[n].size()); ++i)
            urls.emplace_back(lijsten[n][i].largepic());
    }
    for (const auto& it : lijsten[kSliderList]) urls.emplace_back(it.largepic());
    fetch(urls);
}

void LargePictures::next() {
    if (queue_.empty()) return;
    const std::string url = queue_.front();
    queue_.erase(queue_.begin());
    // Only the cache wants the reply.
    request_ = http_.get(url, [this](const platform::HttpResponse&) {
        request_.reset();
        next();
    });
}

}  // namespace news
