#include "news/feed_convert.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <utility>

#include "platform/xml_reader.h"
#include "text/byte_words.h"
#include "text/html_text.h"

namespace news {

namespace {

constexpr std::size_t kConvertLimit = 20;
constexpr const char* kFields[] = {"titel", "pubdt", "linkurl", "artikel", "smallpic", "largepic", "tip"};

// A field as far as a C string reads it: the document keeps no text past a NUL.
std::pair<const char*, std::size_t> textOf(std::string_view field) {
    return {field.data(), std::min(field.size(), field.find('\0'))};
}

void writeItem(pugi::xml_node list, const nieuwsitem& it) {
    auto item = list.append_child("item");
    for (std::size_t f = 0; f < nieuwsitem::kFieldCount; ++f) {
        auto node = item.append_child(kFields[f]);
        const auto [text, size] = textOf(it.field(static_cast<nieuwsitem::Field>(f)));
        if (f == nieuwsitem::kArtikel)
            node.append_child(pugi::node_cdata).set_value(text, size);
        else
            node.text().set(text, size);
    }
}

ItemDocument emptyItemDocument() {
    auto doc = std::make_unique<pugi::xml_document>();
    doc->append_child("XML");
    return doc;
}

// Minutes since year 0 of a DD-MM-YYYY HH:MM text, or nullopt when it is not one.
std::optional<long long> itemTime(std::string_view pubdt) {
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

// The three letters of a month name as one number.
constexpr unsigned monthCode(char a, char b, char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(a)) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(b)) << 8 | static_cast<unsigned char>(c);
}

// Number 1..12 of the month whose " MON " starts at s[at], or 0.
inline int monthAt(std::string_view s, std::size_t at) {
    if (s[at] != ' ' || s[at + 4] != ' ') return 0;
    // A switch rather than a search: a few comparisons in place of up to twelve.
    switch (monthCode(s[at + 1], s[at + 2], s[at + 3])) {
        case monthCode('J', 'A', 'N'):
            return 1;
        case monthCode('F', 'E', 'B'):
            return 2;
        case monthCode('M', 'A', 'R'):
            return 3;
        case monthCode('A', 'P', 'R'):
            return 4;
        case monthCode('M', 'A', 'Y'):
            return 5;
        case monthCode('J', 'U', 'N'):
            return 6;
        case monthCode('J', 'U', 'L'):
            return 7;
        case monthCode('A', 'U', 'G'):
            return 8;
        case monthCode('S', 'E', 'P'):
            return 9;
        case monthCode('O', 'C', 'T'):
            return 10;
        case monthCode('N', 'O', 'V'):
            return 11;
        case monthCode('D', 'E', 'C'):
            return 12;
        default:
            return 0;
    }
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

using text::kHighs;
using text::kOnes;
using text::wordAt;

// The high bit of each of the eight bytes of w that is a space, exactly: no carry crosses a byte.
constexpr std::uint64_t spaceMask(std::uint64_t w) {
    constexpr std::uint64_t kLow7 = 0x7F * kOnes;
    const std::uint64_t t = w ^ (0x20 * kOnes);
    return ~(((t & kLow7) + kLow7) | t) & kHighs;
}

// Eight bytes of text as a word, as wordAt reads them.
constexpr std::uint64_t wordOf(std::string_view s) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t at = std::endian::native == std::endian::little ? i : 7 - i;
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * at);
    }
    return w;
}

// Bit i set where s[i] is a space, for the first 17 bytes of s.
std::uint32_t spaceBits(std::string_view s) {
    std::uint32_t bits = 0;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time.
        for (; i < 16 && i + 8 <= s.size(); i += 8) {
            for (std::uint64_t z = spaceMask(wordAt(s.data() + i)); z != 0; z &= z - 1)
                bits |= 1U << (i + static_cast<std::size_t>(std::countr_zero(z)) / 8);
        }
    }
    for (; i < std::min<std::size_t>(s.size(), 17); ++i) bits |= static_cast<std::uint32_t>(s[i] == ' ') << i;
    return bits;
}

// Whether s is plain ASCII, tested eight bytes at a time.
bool asciiOnly(std::string_view s) {
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) bits |= wordAt(s.data() + i);
    for (; i < s.size(); ++i) bits |= static_cast<unsigned char>(s[i]);
    return (bits & kHighs) == 0;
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

ItemDocument parseXml(std::string_view bytes, std::string_view contentType) {
    auto doc = std::make_unique<pugi::xml_document>();
    // Each element keeps its first text itself rather than in a node of its own: these documents are
    // only asked for the text of elements, and lists of many short fields read faster that way.
    if (!platform::readXml(*doc, bytes, contentType, pugi::parse_default | pugi::parse_embed_pcdata))
        return nullptr;
    return doc;
}

namespace {

// The date as nearly every feed writes it, "Tue, 10 JUN 2014 12:34:56 +0200", appended to out;
// false, and nothing written, for any other form. The general way below gives the same text, but
// finds the month by searching: here its place is known once the spaces of the cut stand exactly
// where that form has them (no other space, so no other month), and its first 22 bytes are plain
// ASCII (so bytes are characters).
bool appendUsualRssDate(std::string& out, std::string_view pubDate) {
    if (pubDate.size() < 22) return false;
    const char* p = pubDate.data();
    if ((wordAt(p) | wordAt(p + 8) | wordAt(p + 14)) & kHighs) return false;
    // The cut is bytes 5 to 21: "10 JUN 2014 12:34".
    constexpr std::uint64_t kSpaces0 = spaceMask(wordOf("10 JUN 2")),
                            kSpaces1 = spaceMask(wordOf("014 12:3"));
    if (spaceMask(wordAt(p + 5)) != kSpaces0 || spaceMask(wordAt(p + 13)) != kSpaces1 || p[21] == ' ')
        return false;
    const int m = monthAt(pubDate, 7);
    if (m == 0) return false;
    char date[16];
    std::memcpy(date, p + 5, 2);
    date[2] = '-';
    date[3] = static_cast<char>('0' + m / 10);
    date[4] = static_cast<char>('0' + m % 10);
    date[5] = '-';
    std::memcpy(date + 6, p + 12, 10);
    out.append(date, sizeof date);
    return true;
}

// The converted date appended to out.
void appendRssDate(std::string& out, std::string_view pubDate) {
    if (appendUsualRssDate(out, pubDate)) return;
    // The cut counts characters: a date in plain ASCII, nearly every one, is cut by bytes at once.
    if (asciiOnly(pubDate.substr(0, 22))) {
        char date[17];
        if (const std::size_t n = writeRssDate(pubDate, date); n != std::string_view::npos) {
            out.append(date, n);
            return;
        }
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
    out += s;
}

}  // namespace

std::string convertRssDate(std::string_view pubDate) {
    std::string out;
    appendRssDate(out, pubDate);
    return out;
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
        for (pugi::xml_node c = item.first_child();; c = c.next_sibling()) {
            const char* name = c.name();  // "" for text and past the last child
            if (*name == '\0') {
                if (!c) break;
                continue;
            }
            const int k = rssField(name);
            if (k >= 0 && !field[k]) {
                field[k] = c.child_value();
                if (++found == kRssFieldCount) break;  // before asking for a sibling no one reads
            }
        }
        auto text = [&](RssField f) { return std::string_view(field[f] ? field[f] : ""); };
        const std::string_view title = text(kTitle), date = text(kPubDate), link = text(kLink),
                               description = text(kDescription), small = text(kSmallPic),
                               large = text(kLargePic);
        // Room for every field at once: a title only gets shorter, a date is 17 bytes at most in
        // nearly every feed.
        nieuwsitem::Writer w(out.emplace_back(), title.size() + 17 + delenbasis.size() + link.size() +
                                                     description.size() + small.size() + large.size() + 1);
        text::appendHtmlText(w.text(), title);
        appendRssDate(w.next().text(), date);
        w.next().append(delenbasis).append(link);
        w.next().append(description);
        w.next().append(small.ends_with("id=0") ? std::string_view() : small);
        w.next().append(isNoPicture(large) ? std::string_view() : large);
        w.next().append("0");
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

namespace {

// The items of an internal document; titles made plain text on the way when `plainTitles`.
itemlijst readItemFields(const pugi::xml_document& doc, bool plainTitles) {
    itemlijst out;
    for (const auto& item : doc.document_element().children("item")) {
        std::string_view f[nieuwsitem::kFieldCount];
        std::size_t size = 0;
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            f[i] = item.child(kFields[i]).text().as_string();
            size += f[i].size();
        }
        nieuwsitem::Writer w(out.emplace_back(), size);
        if (plainTitles)
            text::appendHtmlText(w.text(), f[0]);
        else
            w.append(f[0]);
        for (std::size_t i = 1; i < std::size(kFields); ++i) w.next().append(f[i]);
    }
    return out;
}

}  // namespace

itemlijst readItems(const pugi::xml_document& doc) {
    return readItemFields(doc, false);
}

itemlijst readListItems(const pugi::xml_document& doc) {
    return readItemFields(doc, true);
}

itemlijst mergeItems(itemlijst feed, itemlijst extra, std::size_t limit) {
    itemlijst all = std::move(feed);
    all.insert(all.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    // Items without a readable date count as the oldest; equal times keep their gathered order.
    std::vector<std::pair<long long, std::size_t>> keys;
    keys.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) keys.emplace_back(itemTime(all[i].pubdt()).value_or(-1), i);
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
