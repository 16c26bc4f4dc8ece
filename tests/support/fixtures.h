#pragma once

#include <string>
#include <utility>
#include <vector>

#include "news/news_item.h"

namespace testing_support {

constexpr const char* kBase = "http://127.0.0.1:8470/";
constexpr const char* kFeeds = "http://127.0.0.1:8470/site/rss.php";

struct CategoryFixture {
    std::string naam;
    std::string vpn;  // "" leaves it out
    std::string bron = "0";
    std::string urllink;  // default: the feed script for this name, with "%26"
};

// A small edition file; everything not asked for is written as empty slots.
struct EditionFixture {
    std::vector<CategoryFixture> cats = {
        {"Algemeen", "0"}, {"Sport", "1"}, {"Ontspanning", "2"}, {"Laatste nieuws", "3"}};
    int banners = 0;
    // Banner categories: name and how many of its four banner slots are filled.
    std::vector<std::pair<std::string, int>> bannerCats = {{"Sport", 2}};
    // The text of each banner category's `nummer`; past its end they count on from 7.
    std::vector<std::string> bannerCatNumbers;
    int offers = 3;
    std::string andVersion = "V1.4";
    std::string andUrl = "http://127.0.0.1:8470/store/android";
    std::string period = "dag";
    std::vector<std::pair<std::string, std::string>> statements;  // dag, stelling
    std::vector<std::pair<std::string, std::string>> extraLists;  // catnaam, caturl
    bool withGeneral = true;
};

[[nodiscard]] std::string editionXml(const EditionFixture& ed);
// The feed script's address for one category, as the app builds it.
[[nodiscard]] std::string feedUrl(const std::string& category);

struct RssItem {
    std::string title;
    std::string pubDate = "Tue, 10 JUN 2014 12:34:56 +0200";
    std::string smallPic;
    std::string largePic;
    std::string description = "&lt;p&gt;Tekst&lt;/p&gt;";
};
[[nodiscard]] std::string rssXml(const std::vector<RssItem>& items);
// n items titled "<prefix> 1".."<prefix> n", an hour apart, newest first.
[[nodiscard]] std::vector<RssItem> rssItems(int n, const std::string& prefix,
                                            const std::string& picBase = "");
[[nodiscard]] std::string itemsXml(const news::itemlijst& items);

// A small JPEG or PNG of a given size.
[[nodiscard]] std::string pictureBytes(int width, int height);

}  // namespace testing_support
