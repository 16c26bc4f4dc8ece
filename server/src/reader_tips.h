#pragma once

#include <optional>
#include <vector>

#include "content.h"
#include "context.h"

namespace zdv::server {

// Published tips are items with numbers from here on, clear of the sample content's.
inline constexpr int readerTipIdBase = 900000;

// The tips the editors published, newest first, as readers' tips with their photos.
std::vector<NewsItem> publishedTips(Context& ctx);
// One of them by its item number.
std::optional<NewsItem> publishedTip(Context& ctx, int itemId);

}  // namespace zdv::server
