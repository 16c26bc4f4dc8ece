#pragma once

#include "cached_reply.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zdv::server {

// Picture and link addresses in the content are paths below the server's base URL.
struct NewsItem {
    int id = 0;
    std::string title;
    std::string body;  // HTML
    std::chrono::minutes age{0};
    std::string smallPic;  // empty: no picture
    std::string largePic;
    bool tip = false;
};

struct Category {
    std::string name;
    std::string statsNumber;
    std::optional<int> frontBlock;  // 0..3
    std::optional<int> listNumber;  // set: the category is an item list, not a feed
    std::vector<NewsItem> items;
};

struct ItemList {
    int number = 0;
    std::string category;  // empty: the own list of a list category, not an extra list
    std::vector<NewsItem> items;
    bool readersTips = false;  // the tips the editors published join this list
};

struct Statement {
    int day = 0;  // 1 Monday .. 7 Sunday
    std::string text;
};

struct Ad {
    std::string number;
    std::string link;
    std::string banner;
    int advertiser = 0;
    std::string title;  // the advertiser's name, for readers who cannot see the banner
};
using AdSlot = std::optional<Ad>;

struct CategoryAds {
    std::string category;
    std::string statsNumber;
    std::array<AdSlot, 4> slots;
};

struct Advertiser {
    int id = 0;
    std::string name;
    std::string text;
};

struct Tweet {
    std::string id;
    std::string user;
    std::string avatar;
    std::chrono::minutes age{0};
    std::string text;  // plain text
};

struct WeatherDay {
    int code = 113;
    int maxC = 0;
    int minC = 0;
    int windKmph = 0;
    int windDegree = 0;
    std::string description;
};

struct Forecast {
    std::string title;
    std::string text;
};

struct Weather {
    std::string place;
    std::string lat;
    std::string lng;
    std::vector<WeatherDay> days;  // a cycle of patterns, picked by date
    std::vector<Forecast> forecasts;
};

struct Picture {
    std::string mimeType;
    std::string bytes;
    Validators validators;  // its tag and the file's time, for clients that keep a copy
};

struct Content {
    std::string hashtag;
    std::string editorsMail;
    std::string statementPeriod;
    std::string wallQuery;
    std::vector<Category> categories;
    std::vector<ItemList> lists;
    std::array<std::optional<Statement>, 7> statements;
    AdSlot largeBanner;
    std::array<AdSlot, 4> frontBanners;
    std::vector<CategoryAds> categoryBanners;
    std::array<AdSlot, 8> offers;
    std::vector<Advertiser> advertisers;
    std::vector<Tweet> tweets;
    Weather weather;
    std::map<std::string, Picture, std::less<>> pictures;  // by file name below img/

    const NewsItem* findItem(int id) const;
    const Category* findCategory(std::string_view name) const;
    const ItemList* findList(int number) const;
    const Advertiser* findAdvertiser(int id) const;
};

struct ContentResult {
    std::optional<Content> content;
    std::string error;
};

ContentResult loadContent(const std::filesystem::path& folder);

}  // namespace zdv::server
