#pragma once

#include <string>
#include <string_view>

namespace news {

// What an article page is built from, as the item lists hold it.
struct ArticleFields {
    std::string titel;      // plain text
    std::string datumtijd;  // plain text
    std::string pic;        // address of the large picture; empty for none
    std::string bericht;    // HTML from the feed
};

// The body as the page shows it: each "<p>" opened with the platform's paragraph style, and the
// first tag the feed left escaped ("&lt" up to the next "&gt;") dropped wherever it occurs.
[[nodiscard]] std::string articleBody(std::string_view body, bool ios);

// The whole page that the article web view loads as a string.
[[nodiscard]] std::string buildArticlePage(const ArticleFields& fields, bool ios);

}  // namespace news
