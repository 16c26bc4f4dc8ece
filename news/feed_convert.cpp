#include "news/feed_convert.h"

#include <algorithm>
#include <optional>
#include <pugixml.hpp>

namespace news {

namespace {

constexpr std::size_t kConvertLimit = 20;
constexpr const char* kFields[] = {"titel", "pubdt", "linkurl", "artikel", "smallpic", "largepic", "tip"};

void writeItem(pugi::xml_node list, const nieuwsitem& it) {
    auto item = list.append_child("item");
    item.append_child("titel").text().set(it.titel.c_str());
    item.append_child("pubdt").text().set(it.pubdt.c_str());
    item.append_child("linkurl").text().set(it.linkurl.c_str());
    item.append_child("artikel").append_child(pugi::node_cdata).set_value(it.artikel.c_str());
    item.append_child("smallpic").text().set(it.smallpic.c_str());
    item.append_child("largepic").text().set(it.largepic.c_str());
    item.append_child("tip").text().set(it.tip.c_str());
}

ItemDocument emptyItemDocument() {
    auto doc = std::make_unique<pugi::xml_document>();
    doc->append_child("XML");
    return doc;
}

// Minutes since year 0 of a DD-MM-YYYY HH:MM text, or nullopt when it is not one.
std::optional<long long> itemTime(const std::string& pubdt) {
    if (pubdt.size() < 16) return std::nullopt;
    auto num = [&](std::size_t at, std::size_t len) -> std::optional<int> {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (pubdt[i] < '0' || pubdt[i] > '9') return std::nullopt;
            v = v * 10 + (pubdt[i] - '0');
        }
        return v;
    };
    const auto d = num(0, 2), m = num(3, 2), y = num(6, 4), h = num(11, 2), mi = num(14, 2);
    if (!d || !m || !y || !h || !mi) return std::nullopt;
    return ((((static_cast<long long>(*y) * 12 + *m) * 31 + *d) * 24 + *h) * 60) + *mi;
}

// Text of a child element without a namespace prefix (a media:title is not a title).
std::string plainChild(const pugi::xml_node& item, const char* name) {
    return item.child(name).text().as_string();
}

}  // namespace

bool nieuwsitem::isTip() const {
    // "a text that reads as the number 1": allow surrounding blanks and "1.0".
    try {
        std::size_t used = 0;
        const double v = std::stod(tip, &used);
        return v == 1 && tip.find_first_not_of(" \t\r\n", used) == std::string::npos;
    } catch (...) {
        return false;
    }
}

ItemDocument parseXml(std::string_view text) {
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto)) return nullptr;
    return doc;
}

std::string convertRssDate(std::string_view pubDate) {
    std::string s(pubDate.size() > 5 ? pubDate.substr(5, 17) : std::string_view{});
    static constexpr const char* kMonths[] = {" JAN ", " FEB ", " MAR ", " APR ", " MAY ", " JUN ",
                                              " JUL ", " AUG ", " SEP ", " OCT ", " NOV ", " DEC "};
    for (int m = 0; m < 12; ++m) {
        const std::string with = std::string("-") + (m < 9 ? "0" : "") + std::to_string(m + 1) + "-";
        for (auto at = s.find(kMonths[m]); at != std::string::npos;
             at = s.find(kMonths[m], at + with.size())) {
            s.replace(at, 5, with);
        }
    }
    return s;
}

bool isNoPicture(std::string_view address) {
    return address.empty() || address == "undefined" || address.ends_with("id=0");
}

ItemDocument conversie(const pugi::xml_document& rss, const std::string& delenbasis) {
    auto out = emptyItemDocument();
    auto list = out->child("XML");
    std::size_t n = 0;
    for (const auto& item : rss.document_element().child("channel").children("item")) {
        if (n++ == kConvertLimit) break;
        nieuwsitem it;
        it.titel = plainChild(item, "title");
        it.artikel = plainChild(item, "description");
        it.pubdt = convertRssDate(plainChild(item, "pubDate"));
        it.linkurl = delenbasis + plainChild(item, "link");
        it.smallpic = plainChild(item, "smallPic");
        if (it.smallpic.ends_with("id=0")) it.smallpic.clear();
        it.largepic = plainChild(item, "largePic");
        if (isNoPicture(it.largepic)) it.largepic.clear();
        it.tip = "0";
        writeItem(list, it);
    }
    return out;
}

itemlijst readItems(const pugi::xml_document& doc) {
    itemlijst out;
    for (const auto& item : doc.document_element().children("item")) {
        nieuwsitem it;
        std::string* fields[] = {&it.titel,    &it.pubdt,    &it.linkurl, &it.artikel,
                                 &it.smallpic, &it.largepic, &it.tip};
        for (std::size_t i = 0; i < std::size(kFields); ++i)
            *fields[i] = item.child(kFields[i]).text().as_string();
        out.push_back(std::move(it));
    }
    return out;
}

ItemDocument samenvoegen(const pugi::xml_document& feed, const pugi::xml_document& extra, std::size_t limit) {
    itemlijst all = readItems(feed);
    itemlijst more = readItems(extra);
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    // Items without a readable date count as the oldest; equal times keep their gathered order.
    std::vector<std::pair<long long, std::size_t>> keys;
    for (std::size_t i = 0; i < all.size(); ++i) keys.emplace_back(itemTime(all[i].pubdt).value_or(-1), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto out = emptyItemDocument();
    auto list = out->child("XML");
    for (auto it = keys.rbegin(); it != keys.rend() && limit > 0; ++it, --limit)
        writeItem(list, all[it->second]);
    return out;
}

int findInArray(const std::vector<std::string>& list, const std::string& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace news
