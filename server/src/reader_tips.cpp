/*
 * Turns published tips from the store into news items, either the latest ones as a list or a
 * single one by its item number.
 */
#include "reader_tips.h"

#include "store_tips.h"
#include "text.h"

namespace zdv::server {
namespace {

// The reader's text is plain: escaped, its lines kept.
std::string paragraphs(const std::string& text) {
    // Escaping comes first, or the br tags would be escaped too.
    return "<p>" + replaceAll(escapeHtml(text), "\n", "<br>") + "</p>";
}

NewsItem toItem(const store::PublishedTip& t, TimePoint now) {
    NewsItem item;
    // Tip 12 becomes item 900012; publishedTip subtracts the base again.
    item.id = readerTipIdBase + static_cast<int>(t.id);
    item.title = t.titel;
    item.body = paragraphs(t.artikel);
    const auto published = TimePoint{std::chrono::seconds{t.publishedAt}};
    // Whole minutes, rounded down, and never below 0 even when the time of publishing lies ahead
    // of now.
    item.age = std::max(std::chrono::minutes{0}, std::chrono::floor<std::chrono::minutes>(now - published));
    const std::string illu = std::to_string(t.illu);
    if (t.smallPicture) item.smallPic = "cnt/ill/img_" + illu + "k_.jpg";
    if (t.largePicture) item.largePic = "cnt/ill/img_" + illu + "g_.jpg";
    item.tip = true;
    return item;
}

}  // namespace

std::vector<NewsItem> publishedTips(Context& ctx) {
    std::vector<NewsItem> items;
    const TimePoint now = ctx.clock.now();
    for (const auto& t : store::latestPublishedTips(ctx.db)) items.push_back(toItem(t, now));
    return items;
}

std::optional<NewsItem> publishedTip(Context& ctx, int itemId) {
    // Numbers up to the base are not tips, so the store is not asked.
    if (itemId <= readerTipIdBase) return std::nullopt;
    const auto tip = store::findPublishedTip(ctx.db, itemId - readerTipIdBase);
    if (!tip) return std::nullopt;
    return toItem(*tip, ctx.clock.now());
}

}  // namespace zdv::server
