#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "clock.h"
#include "content.h"

namespace zdv::server {

// A child element holding text.
void addText(pugi::xml_node parent, const char* name, const std::string& value);

// A content path made absolute below the base URL; empty stays empty.
std::string absoluteUrl(const std::string& base, const std::string& path);
std::string articleUrl(const std::string& base, int itemId);
TimePoint publishedAt(const NewsItem& item, TimePoint now);

// The app's internal item document: <XML><item><titel/><pubdt/>...</item></XML>.
void appendItemDocument(pugi::xml_document& doc, const std::vector<const NewsItem*>& items,
                        const std::string& base, TimePoint now);

// Items newest first.
std::vector<const NewsItem*> newestFirst(std::vector<const NewsItem*> items);
std::vector<const NewsItem*> pointersTo(const std::vector<NewsItem>& items);

}  // namespace zdv::server
