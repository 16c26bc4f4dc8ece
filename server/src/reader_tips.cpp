/*
 * Turns published rows of the tips table into news items for the feeds. Both public functions
 * complete the same select text with their own clause and hand each row to toItem, which reads the
 * columns by position, so the select list and the indexes there must change together.
 */
#include "reader_tips.h"

#include "text.h"

namespace zdv::server {
namespace {

// Ends inside the WHERE condition, so a caller can append either AND or ORDER BY. A tip whose illu
// is null counts zero uploads and so gets no picture path.
constexpr const char* tipColumns =
    "SELECT t.id, t.titel, t.artikel, t.published_at, "
    "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'k'), "
    "(SELECT COUNT(*) FROM uploads u WHERE u.illu_id = t.illu AND u.size = 'g'), COALESCE(t.illu, 0) "
    "FROM tips t WHERE t.published_at IS NOT NULL";

// The reader's text is plain: escaped, its lines kept.
std::string paragraphs(const std::string& text) {
    // Escaping comes first; done afterwards it would turn the inserted line breaks into visible
    // text.
    return "<p>" + replaceAll(escapeHtml(text), "\n", "<br>") + "</p>";
}

NewsItem toItem(const DbRow& r, TimePoint now) {
    NewsItem item;
    item.id = readerTipIdBase + static_cast<int>(r.integer(0));
    item.title = r.text(1);
    item.body = paragraphs(r.text(2));
    const auto published = TimePoint{std::chrono::seconds{r.integer(3)}};
    // Whole minutes, rounded down and never negative: 90 seconds gives 1, a publication time ahead
    // of the clock gives 0.
    item.age = std::max(std::chrono::minutes{0}, std::chrono::floor<std::chrono::minutes>(now - published));
    const std::string illu = std::to_string(r.integer(6));
    if (r.integer(4) > 0) item.smallPic = "cnt/ill/img_" + illu + "k_.jpg";
    if (r.integer(5) > 0) item.largePic = "cnt/ill/img_" + illu + "g_.jpg";
    item.tip = true;
    return item;
}

}  // namespace

std::vector<NewsItem> publishedTips(Context& ctx) {
    std::vector<NewsItem> items;
    const TimePoint now = ctx.clock.now();
    for (const auto& r :
         ctx.db.query(std::string(tipColumns) + " ORDER BY t.published_at DESC, t.id DESC LIMIT 50"))
        items.push_back(toItem(r, now));
    return items;
}

std::optional<NewsItem> publishedTip(Context& ctx, int itemId) {
    // Row 12 is item 900012, so a number at or below the base cannot be a tip and needs no query.
    if (itemId <= readerTipIdBase) return std::nullopt;
    const auto rows =
        ctx.db.query(std::string(tipColumns) + " AND t.id = ?", {std::int64_t{itemId - readerTipIdBase}});
    if (rows.empty()) return std::nullopt;
    return toItem(rows.front(), ctx.clock.now());
}

}  // namespace zdv::server
