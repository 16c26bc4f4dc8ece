#include "news/feed_convert.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <pugixml.hpp>

#include "platform/xml_reader.h"
#include "text/html_text.h"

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

// The RSS elements an item is made of, by their exact names (a media:title is not a title).
enum RssField { kTitle, kDescription, kPubDate, kLink, kSmallPic, kLargePic, kRssFieldCount };

// Whether a NUL-terminated name reads exactly `want`; its NUL is compared too, so no byte past the
// name's end is read. One test per letter, unrolled as the length is known.
template <std::size_t N>
bool named(const char* name, const char (&want)[N]) {
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) {
        if (name[i] != want[i]) return false;
    }
    return true;
}

int rssField(const char* name) {
    // By the first letter, so that most names are told apart without a full comparison; tests
    // rather than a jump table, as every item asks for the letters in the same order.
    auto is = [name](const auto& want, RssField f) { return named(name, want) ? f : -1; };
    const char first = name[0];
    if (first == 't') return is("title", kTitle);
    if (first == 'l') return name[1] == 'i' ? is("link", kLink) : is("largePic", kLargePic);
    if (first == 'd') return is("description", kDescription);
    if (first == 'p') return is("pubDate", kPubDate);
    if (first == 's') return is("smallPic", kSmallPic);
    return -1;
}

// An item made by `make` right where the list stores it, through the conversion: neither the item
// nor a field of it is moved after.
template <class Make>
struct InPlace {
    Make make;
    operator nieuwsitem() const { return make(); }
};
template <class Make>
InPlace(Make) -> InPlace<Make>;

// The address for sharing an item: the base and the feed's link, in one allocation.
std::string shareAddress(const std::string& base, std::string_view link) {
    std::string url;
    url.reserve(base.size() + link.size());
    url.append(base).append(link);
    return url;
}

// Number 1..12 of the month whose " MON " starts at s[at], or 0.
inline int monthAt(std::string_view s, std::size_t at) {
    if (s[at] != ' ' || s[at + 4] != ' ') return 0;
    auto code = [](char a, char b, char c) {
        return static_cast<unsigned>(static_cast<unsigned char>(a)) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(b)) << 8 | static_cast<unsigned char>(c);
    };
    static constexpr unsigned kMonths[] = {
        'J' << 16 | 'A' << 8 | 'N', 'F' << 16 | 'E' << 8 | 'B', 'M' << 16 | 'A' << 8 | 'R',
        'A' << 16 | 'P' << 8 | 'R', 'M' << 16 | 'A' << 8 | 'Y', 'J' << 16 | 'U' << 8 | 'N',
        'J' << 16 | 'U' << 8 | 'L', 'A' << 16 | 'U' << 8 | 'G', 'S' << 16 | 'E' << 8 | 'P',
        'O' << 16 | 'C' << 8 | 'T', 'N' << 16 | 'O' << 8 | 'V', 'D' << 16 | 'E' << 8 | 'C'};
    const unsigned name = code(s[at + 1], s[at + 2], s[at + 3]);
    for (int m = 0; m < 12; ++m) {
        if (name == kMonths[m]) return m + 1;
    }
    return 0;
}

// The byte index after n characters of UTF-8 from `from` on, or the end.
std::size_t afterCharacters(std::string_view s, std::size_t from, std::size_t n) {
    std::size_t i = from;
    for (; i < s.size() && n > 0; --n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return std::min(i, s.size());
}

// Bit i set where s[i] is a space, for the first 17 bytes of s.
std::uint32_t spaceBits(std::string_view s) {
    std::uint32_t bits = 0;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: the high bit of each byte that equals a space, exactly.
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kLow7 = 0x7F * kOnes;
        for (; i < 16 && i + 8 <= s.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            const std::uint64_t t = w ^ (0x20 * kOnes);
            for (std::uint64_t z = ~(((t & kLow7) + kLow7) | t) & (0x80 * kOnes); z != 0; z &= z - 1)
                bits |= 1U << (i + static_cast<std::size_t>(std::countr_zero(z)) / 8);
        }
    }
    for (; i < std::min<std::size_t>(s.size(), 17); ++i) bits |= static_cast<std::uint32_t>(s[i] == ' ') << i;
    return bits;
}

// The converted date written to out, its length returned; npos when two months share a space,
// which needs the replacement month by month.
std::size_t writeRssDate(std::string_view pubDate, char (&out)[17]) {
    const std::string_view cut = pubDate.size() > 5 ? pubDate.substr(5, 17) : std::string_view{};
    // A month can only start at a space with another space four places on.
    const std::uint32_t spaces = spaceBits(cut);
    // Months that do not share a space are replaced independently, in one pass.
    std::size_t n = 0, from = 0;
    for (std::uint32_t starts = spaces & (spaces >> 4); starts != 0; starts &= starts - 1) {
        const auto at = static_cast<std::size_t>(std::countr_zero(starts));
        const int m = at < from ? 0 : monthAt(cut, at);
        if (m == 0) continue;
        if (at + 9 <= cut.size() && monthAt(cut, at + 4) != 0) return std::string_view::npos;
        while (from < at) out[n++] = cut[from++];  // a few bytes: cheaper than a call
        out[n++] = '-';
        out[n++] = static_cast<char>('0' + m / 10);
        out[n++] = static_cast<char>('0' + m % 10);
        out[n++] = '-';
        from = at + 5;
    }
    while (from < cut.size()) out[n++] = cut[from++];
    return n;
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

ItemDocument parseXml(std::string_view bytes, std::string_view contentType) {
    auto doc = std::make_unique<pugi::xml_document>();
    // Each element keeps its first text itself rather than in a node of its own: these documents are
    // only asked for the text of elements, and lists of many short fields read faster that way.
    if (!platform::readXml(*doc, bytes, contentType, pugi::parse_default | pugi::parse_embed_pcdata))
        return nullptr;
    return doc;
}

std::string convertRssDate(std::string_view pubDate) {
    // The cut counts characters: a date in plain ASCII, nearly every one, is cut by bytes at once.
    const std::string_view head = pubDate.substr(0, 22);
    const bool ascii = std::none_of(head.begin(), head.end(), [](char c) { return (c & 0x80) != 0; });
    char out[17];
    if (ascii) {
        if (const std::size_t n = writeRssDate(pubDate, out); n != std::string_view::npos) return {out, n};
    }
    // Month by month in calendar order, as the first one found wins where two months share a space.
    const std::size_t from = afterCharacters(pubDate, 0, 5);
    std::string s(pubDate.substr(from, afterCharacters(pubDate, from, 17) - from));
    static constexpr std::string_view kMonths[] = {" JAN ", " FEB ", " MAR ", " APR ", " MAY ", " JUN ",
                                                   " JUL ", " AUG ", " SEP ", " OCT ", " NOV ", " DEC "};
    static constexpr std::string_view kNumbers[] = {"-01-", "-02-", "-03-", "-04-", "-05-", "-06-",
                                                    "-07-", "-08-", "-09-", "-10-", "-11-", "-12-"};
    for (std::size_t m = 0; m < std::size(kMonths); ++m) {
        for (auto at = s.find(kMonths[m]); at != std::string::npos;
             at = s.find(kMonths[m], at + kNumbers[m].size())) {
            s.replace(at, kMonths[m].size(), kNumbers[m]);
        }
    }
    return s;
}

bool isNoPicture(std::string_view address) {
    return address.empty() || address == "undefined" || address.ends_with("id=0");
}

itemlijst convertItems(const pugi::xml_document& rss, const std::string& delenbasis) {
    itemlijst out;
    out.reserve(kConvertLimit);
    const pugi::xml_node channel = rss.document_element().child("channel");
    for (pugi::xml_node item = channel.first_child(); out.size() < kConvertLimit;
         item = item.next_sibling()) {
        const char* itemName = item.name();  // "" past the last child
        if (!named(itemName, "item")) {
            if (*itemName == '\0' && !item) break;
            continue;
        }
        // One walk over the item's children, until each field has its first element of that name.
        const char* field[kRssFieldCount] = {};
        int found = 0;
        for (pugi::xml_node c = item.first_child(); found < kRssFieldCount; c = c.next_sibling()) {
            const char* name = c.name();  // "" for text and past the last child
            if (*name == '\0') {
                if (!c) break;
                continue;
            }
            const int k = rssField(name);
            if (k >= 0 && !field[k]) {
                field[k] = c.child_value();
                ++found;
            }
        }
        auto text = [&](RssField f) { return std::string_view(field[f] ? field[f] : ""); };
        const std::string_view small = text(kSmallPic), large = text(kLargePic);
        out.emplace_back(InPlace{[&] {
            return nieuwsitem{text::htmlToText(text(kTitle)),
                              convertRssDate(text(kPubDate)),
                              shareAddress(delenbasis, text(kLink)),
                              std::string(text(kDescription)),
                              small.ends_with("id=0") ? std::string() : std::string(small),
                              isNoPicture(large) ? std::string() : std::string(large),
                              std::string(1, '0')};
        }});
    }
    return out;
}

ItemDocument itemDocument(const itemlijst& items) {
    auto out = emptyItemDocument();
    auto list = out->child("XML");
    for (const auto& it : items) writeItem(list, it);
    return out;
}

ItemDocument conversie(const pugi::xml_document& rss, const std::string& delenbasis) {
    return itemDocument(convertItems(rss, delenbasis));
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

itemlijst readListItems(const pugi::xml_document& doc) {
    itemlijst out = readItems(doc);
    for (auto& it : out) it.titel = text::htmlToText(it.titel);
    return out;
}

itemlijst mergeItems(itemlijst feed, itemlijst extra, std::size_t limit) {
    itemlijst all = std::move(feed);
    all.insert(all.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    // Items without a readable date count as the oldest; equal times keep their gathered order.
    std::vector<std::pair<long long, std::size_t>> keys;
    keys.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) keys.emplace_back(itemTime(all[i].pubdt).value_or(-1), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    itemlijst out;
    out.reserve(std::min(limit, keys.size()));
    for (auto it = keys.rbegin(); it != keys.rend() && out.size() < limit; ++it)
        out.push_back(std::move(all[it->second]));
    return out;
}

ItemDocument samenvoegen(const pugi::xml_document& feed, const pugi::xml_document& extra, std::size_t limit) {
    return itemDocument(mergeItems(readItems(feed), readItems(extra), limit));
}

}  // namespace news
