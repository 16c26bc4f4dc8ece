#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "news/news_item.h"
#include "platform/http.h"

namespace news {

// The large pictures of the items a reader is likely to open, fetched once each and one at a time
// into the device's HTTP cache, so that their articles show them without a connection.
class LargePictures {
  public:
    explicit LargePictures(platform::Http& http) : http_(http) {}
    ~LargePictures();
    LargePictures(const LargePictures&) = delete;
    LargePictures& operator=(const LargePictures&) = delete;

    // Adds the addresses not fetched before to the queue.
    void fetch(const std::vector<std::string>& urls);
    // The front page's rows (the first three of each block) and the slider's items.
    void fetchFront(const std::array<itemlijst, 6>& lijsten);

  private:
    void next();
    platform::Http& http_;
    std::vector<std::string> queue_;
    std::set<std::string> seen_;
    std::optional<platform::RequestId> request_;
};

}  // namespace news
