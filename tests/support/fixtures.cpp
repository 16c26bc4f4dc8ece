/*
 * Writes the server's answers for the tests as text: the edition file, RSS feeds, an item list and
 * a picture. The XML is put together by joining strings, with el wrapping and escaping single
 * values and adSlots writing the rows of advertisement slots. Item descriptions and article texts
 * go in without escaping, so their callers supply them in the form the file needs. Results depend
 * on the arguments alone, with fixed dates and numbers.
 */
#include "tests/support/fixtures.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>

#include "text/html_escape.h"

namespace testing_support {

namespace {

std::string escape(std::string_view s) {
    return text::escapeHtml(s);
}

// Only the value is escaped; the name is used for both tags as it stands.
std::string el(const std::string& name, std::string_view value) {
    return "<" + name + ">" + escape(value) + "</" + name + ">";
}

// Writes `count` slots, of which the first `filled` are real and numbered from `first`. adSlots(2,
// 4, 700) gives 700 and 701, then two slots holding the word "undefined". A `filled` above `count`
// adds no extra slots.
std::string adSlots(int filled, int count, int first) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i < filled) {
            const std::string nr = std::to_string(first + i);
            out += "<item>" + el("adnr", nr) + el("weblink", std::string(kBase) + "ad?id=" + nr) +
                   el("banner", std::string(kBase) + "img/ban" + nr + ".png") +
                   el("titel", "Adverteerder " + nr) + "</item>";
        } else {
            out +=
                "<item><adnr>undefined</adnr><weblink>undefined</weblink><banner>undefined</banner></item>";
        }
    }
    return out;
}

}  // namespace

// The category goes in as given, so "Laatste nieuws" keeps its space. The separator is a plain "&"
// here, where editionXml writes "%26".
std::string feedUrl(const std::string& category) {
    return std::string(kFeeds) + "?tem=ZDV_RSS_APP&category=" + category;
}

std::string editionXml(const EditionFixture& s) {
    std::string x = "<?xml version=\"1.0\"?><uitgave>";
    // Without it the whole element is absent, not just empty.
    if (s.withGeneral) {
        x += "<algemeen><item>" + el("hashtag", "ZDVtest") + el("redactie", "redactie@example.org") +
             el("stellingperiode", s.period) +
             el("tweetfall_url", std::string(kBase) + "tweets/wall.php?q=x") + el("sm_and_v", s.andVersion) +
             el("sm_and_v_url", s.andUrl) + el("sm_ios_v", "V1.4") +
             el("sm_ios_v_url", std::string(kBase) + "store/ios") + "</item></algemeen>";
    }
    x += "<rsscats>";
    for (const auto& c : s.cats) {
        std::string url =
            c.urllink.empty() ? std::string(kFeeds) + "?tem=ZDV_RSS_APP%26category=" + c.naam : c.urllink;
        x += "<item>" + el("naam", c.naam) + el("urllink", url) + el("bron", c.bron) +
             (c.vpn.empty() ? "" : el("vpn", c.vpn)) + "</item>";
    }
    x += "</rsscats><ruvuverevu>";
    for (const auto& [naam, url] : s.extraLists)
        x += "<item>" + el("catnaam", naam) + el("caturl", url) + "</item>";
    x += "</ruvuverevu><stellingen>";
    // Always seven slots, dated 2014-6-9 up to 2014-6-15; statements past the seventh are left
    // out. An empty slot has an empty `stelling`, while its date and day read "undefined".
    for (std::size_t i = 0; i < 7; ++i) {
        if (i < s.statements.size()) {
            x += "<item>" + el("datum", "2014-6-" + std::to_string(9 + i)) +
                 el("dag", s.statements[i].first) + el("stelling", s.statements[i].second) + "</item>";
        } else {
            x += "<item><datum>undefined</datum><dag>undefined</dag><stelling></stelling></item>";
        }
    }
    x += "</stellingen><GHB>" + adSlots(0, 1, 100) + "</GHB><BH>" + adSlots(s.banners, 4, 200) + "</BH>";
    x += "<BCcat>";
    // Counts on even where bannerCatNumbers supplies the text, so advertisement numbers follow the
    // position: the first category's start at 700 and the second's at 800, whatever `nummer` says.
    int nummer = 7;
    for (std::size_t i = 0; i < s.bannerCats.size(); ++i) {
        const auto& [naam, count] = s.bannerCats[i];
        const std::string text =
            i < s.bannerCatNumbers.size() ? s.bannerCatNumbers[i] : std::to_string(nummer);
        x += "<cats>" + el("naam", naam) + el("nummer", text) + adSlots(count, 4, 100 * nummer) + "</cats>";
        ++nummer;
    }
    x += "</BCcat><BA>" + adSlots(s.offers, 8, 400) + "</BA></uitgave>";
    return x;
}

std::string rssXml(const std::vector<RssItem>& items) {
    std::string x =
        "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel>"
        "<title>Test</title>";
    for (const auto& it : items) {
        // The title is escaped here but the description is not: it has to arrive escaped already,
        // as the default one does. The media:title is a decoy that a reader must not take for the
        // title.
        x += "<item>" + el("title", it.title) + "<link>" + std::string(kBase) + "a?t=" + escape(it.title) +
             "</link>" + "<description>" + it.description + "</description>" + el("pubDate", it.pubDate) +
             "<media:title>niet dit</media:title>";
        // An empty address leaves the element out altogether.
        if (!it.smallPic.empty()) x += el("smallPic", it.smallPic);
        if (!it.largePic.empty()) x += el("largePic", it.largePic);
        x += "</item>";
    }
    return x + "</channel></rss>";
}

std::vector<RssItem> rssItems(int n, const std::string& prefix, const std::string& picBase) {
    std::vector<RssItem> out;
    for (int i = 0; i < n; ++i) {
        char date[64];
        // Newest first, one hour apart, all on 10 June 2014.
        std::snprintf(date, sizeof date, "Tue, 10 JUN 2014 %02d:%02d:00 +0200", 23 - i % 24, 30 - i / 24);
        // With prefix "Sport" the first item is "Sport 1" at 23:30, the second "Sport 2" at 22:30.
        RssItem it{prefix + " " + std::to_string(i + 1), date, "", "", "&lt;p&gt;Tekst&lt;/p&gt;"};
        // Small and large pictures differ by one letter: base "img/Sport" gives img/Sportk1.jpg
        // and img/Sportg1.jpg. Without a base both stay empty and rssXml writes neither.
        if (!picBase.empty()) {
            it.smallPic = picBase + "k" + std::to_string(i + 1) + ".jpg";
            it.largePic = picBase + "g" + std::to_string(i + 1) + ".jpg";
        }
        out.push_back(it);
    }
    return out;
}

// The article stands in a CDATA section, so its markup needs no escaping, but it must not contain
// "]]>", which would end the section early.
std::string itemsXml(const news::itemlijst& items) {
    std::string x = "<?xml version=\"1.0\"?><XML>";
    for (const auto& it : items) {
        x += "<item>" + el("titel", it.titel()) + el("pubdt", it.pubdt()) + el("linkurl", it.linkurl()) +
             "<artikel><![CDATA[" + std::string(it.artikel()) + "]]></artikel>" +
             el("smallpic", it.smallpic()) + el("largepic", it.largepic()) + el("tip", it.tip()) + "</item>";
    }
    return x + "</XML>";
}

// The bytes are PNG whatever address they are served under, also for names ending in .jpg. One
// even colour fills the picture, so its size is what sets it apart.
std::string pictureBytes(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(0x0E, 0x4D, 0x7A));
    QByteArray out;
    // Writes into `out`, which therefore has to be declared first and outlive it.
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out.toStdString();
}

}  // namespace testing_support
