#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "news/news_item.h"

namespace news {

// The internal item document:
// <XML><item><titel/><pubdt/><linkurl/><artikel/><smallpic/><largepic/><tip/></item>...</XML>
using ItemDocument = std::unique_ptr<pugi::xml_document>;

// nullopt-like: an empty pointer when the bytes are not well-formed XML. The Content-Type of the
// reply counts for the encoding when the document declares none.
[[nodiscard]] ItemDocument parseXml(std::string_view bytes, std::string_view contentType = {});
// RSS 2.0 to items: the first 20, titles as the reader sees them (tags dropped, entities decoded),
// dates as DD-MM-YYYY HH:MM, pictures cleaned.
[[nodiscard]] itemlijst convertItems(const pugi::xml_document& rss, const std::string& delenbasis);
// The `limit` newest of both lists' items, newest first.
[[nodiscard]] itemlijst mergeItems(itemlijst feed, itemlijst extra, std::size_t limit);
// Items written as the internal document.
[[nodiscard]] ItemDocument itemDocument(const itemlijst& items);
// The same two steps from and to the internal document.
[[nodiscard]] ItemDocument conversie(const pugi::xml_document& rss, const std::string& delenbasis);
[[nodiscard]] ItemDocument samenvoegen(const pugi::xml_document& feed, const pugi::xml_document& extra,
                                       std::size_t limit);
// The items of an internal document, in document order.
[[nodiscard]] itemlijst readItems(const pugi::xml_document& doc);
// The items of a list from the content server, titles as the reader sees them.
[[nodiscard]] itemlijst readListItems(const pugi::xml_document& doc);

// "Tue, 10 JUN 2014 12:34:56 +0200" -> "10-06-2014 12:34": 17 characters from the sixth on, never
// cut inside one; other forms pass through cut but unconverted.
[[nodiscard]] std::string convertRssDate(std::string_view pubDate);
// A picture address that stands for no picture: empty, "undefined" or ending in "id=0".
[[nodiscard]] bool isNoPicture(std::string_view address);

}  // namespace news
