/*
 * Checks how RSS text becomes news items and how two item lists are merged. A fixture builds XML,
 * parseXml turns it into a document, conversie maps RSS to an item document, and readItems turns
 * that into items whose fields are compared. Merging takes two such documents and a limit, and its
 * result is read back the same way. Date conversion is also called directly, against fixed pairs
 * and against a slower restatement of the rule kept here as a reference. The tests share no state,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include "news/feed_convert.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// Goes through the item document and back, so callers compare what a reader of that document gets,
// not an intermediate form.
news::itemlijst convert(const std::vector<RssItem>& items) {
    auto rss = news::parseXml(rssXml(items));
    EXPECT_TRUE(rss);
    return news::readItems(*news::conversie(*rss, ""));
}

// The limit cuts from the end: of 25 items, 21 to 25 are dropped. Converted feed items carry tip
// "0", which sets them apart from tips in merged lists.
TEST(Conversie, KeepsTheFirstTwentyInFeedOrder) {
    const auto items = convert(rssItems(25, "Bericht"));
    ASSERT_EQ(items.size(), 20U);
    EXPECT_EQ(items.front().titel(), "Bericht 1");
    EXPECT_EQ(items.back().titel(), "Bericht 20");
    for (const auto& it : items) {
        EXPECT_EQ(it.tip(), "0");
        EXPECT_FALSE(it.isTip());
    }
}

TEST(Conversie, FieldsFromTheRssElementsWithoutNamespaces) {
    RssItem in{"Kermis <b>op</b> de boulevard", "Wed, 04 JUN 2014 09:05:00 +0200", "http://x/k.jpg",
               "http://x/g.jpg", "&lt;p&gt;Een &amp;amp; twee&lt;/p&gt;"};
    const auto items = convert({in});
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].titel(), "Kermis op de boulevard");   // as the reader sees it
    EXPECT_EQ(items[0].artikel(), "<p>Een &amp; twee</p>");  // the HTML, unescaped once
    EXPECT_EQ(items[0].pubdt(), "04-06-2014 09:05");
    EXPECT_EQ(items[0].smallpic(), "http://x/k.jpg");
    EXPECT_EQ(items[0].largepic(), "http://x/g.jpg");
    // The link keeps the markup that the title loses: only the displayed title is reduced to plain
    // text.
    EXPECT_EQ(items[0].linkurl(), std::string(kBase) + "a?t=Kermis <b>op</b> de boulevard");
}

struct DateCase {
    const char* pubDate;
    const char* pubdt;
};
class RssDate : public ::testing::TestWithParam<DateCase> {};
TEST_P(RssDate, Converted) {
    EXPECT_EQ(news::convertRssDate(GetParam().pubDate), GetParam().pubdt);
}
// Worked through: "Tue, 10 JUN 2014 12:34:56 +0200" loses its first five characters, the next 17
// give "10 JUN 2014 12:34", and " JUN " becomes "-06-". Month names match in capitals only, so
// "Jun" stays as it is. The zone offset is cut off and never applied to the time. Input of five
// characters or fewer gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Dates, RssDate,
    ::testing::Values(
        DateCase{"Tue, 10 JUN 2014 12:34:56 +0200", "10-06-2014 12:34"},
        DateCase{"Wed, 04 Jun 2014 09:05:00 +0200", "04 Jun 2014 09:05"},
        DateCase{"Thu, 01 JAN 2015 00:00:00 +0000", "01-01-2015 00:00"},
        DateCase{"Fri, 31 DEC 2027 23:59:59 +0100", "31-12-2027 23:59"}, DateCase{"kort", ""},
        DateCase{"", ""},
        // Two months apart, and two that share a space (the
        // earlier month in the calendar is replaced first).
        DateCase{"Mon, 1 FEB 2 JAN 14", "1-02-2-01-14"}, DateCase{"Mon, 1 FEB JAN 2014", "1 FEB-01-2014"},
        // October beside another month, either side.
        DateCase{"Mon, 1 OCT NOV 2014", "1-10-NOV 2014"}, DateCase{"Mon, 1 NOV OCT 2014", "1 NOV-10-2014"},
        DateCase{"Mon, 1 SEP OCT 2014", "1-09-OCT 2014"}, DateCase{"Mon, 1 OCT 2 SEP 14", "1-10-2-09-14"},
        DateCase{"Wed, 08 Oct 2014 10:00:00 +0200", "08 Oct 2014 10:00"},
        // Seventeen characters, not bytes, never cut inside one.
        DateCase{"Wed, 23 D\u00E9c 2026 09:05:00", "23 D\u00E9c 2026 09:05"},
        DateCase{"Wed, 23 DEC 2026 09:0\u20AC:00", "23-12-2026 09:0\u20AC"},
        DateCase{"Wed, 23 DEC 2026 09:\u20AC", "23-12-2026 09:\u20AC"},
        DateCase{"Mi\u00E9, 23 DEC 2026 09:05:00", "23-12-2026 09:05"},
        DateCase{"Wed, 1 FEB JAN 2014 \U0001F600", "1 FEB-01-2014 \U0001F600"}, DateCase{"\u00E9\u00E9", ""},
        DateCase{"Wed, \u00E9", "\u00E9"}));

// Every month name, each to its own number.
TEST(RssDate, EveryMonthName) {
    const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int m = 1; m <= 12; ++m) {
        const std::string date = std::string("Wed, 15 ") + names[m - 1] + " 2014 08:30:00 +0200";
        // Months below ten are padded, so the number has two digits: 6 gives "06", 10 stays "10".
        const std::string number = (m < 10 ? "0" : "") + std::to_string(m);
        EXPECT_EQ(news::convertRssDate(date), "15-" + number + "-2014 08:30") << names[m - 1];
    }
}

// The rule written plainly: 17 characters from the sixth on (a character: a byte and the
// continuation bytes after it), then each month name in calendar order replaced wherever it stands.
std::string plainRssDate(const std::string& pubDate) {
    auto after = [&](std::size_t i, int n) {
        for (; i < pubDate.size() && n > 0; --n) {
            ++i;
            while (i < pubDate.size() && (static_cast<unsigned char>(pubDate[i]) & 0xC0) == 0x80) ++i;
        }
        return std::min(i, pubDate.size());
    };
    // On short input this offset is the text's length, which substr accepts: "kort" gives offset 4
    // and an empty result instead of an exception.
    const std::size_t from = after(0, 5);
    std::string s = pubDate.substr(from, after(from, 17) - from);
    const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int m = 1; m <= 12; ++m) {
        // The spaces on both sides are part of the match and are consumed with it. That is why
        // "JUNE" is left alone, and why of two names sharing a space only the one replaced first
        // is converted.
        const std::string name = std::string(" ") + names[m - 1] + " ";
        const std::string number = (m < 10 ? "-0" : "-") + std::to_string(m) + "-";
        // The search resumes behind the inserted number. In " JAN JAN " the first match takes the
        // shared space, leaving "-01-JAN ", so the second name no longer matches.
        for (auto at = s.find(name); at != std::string::npos; at = s.find(name, at + number.size()))
            s.replace(at, name.size(), number);
    }
    return s;
}

// The usual form takes a quicker way: it agrees with the rule cut at every length, and with any one
// byte changed to a space, a letter or a character past ASCII of two or three bytes (the text is
// valid UTF-8 by then).
TEST(RssDate, UsualFormAgreesWithTheRuleAroundItsEdges) {
    const std::string usual = "Tue, 10 JUN 2014 12:34:56 +0200";
    // Near misses of the usual form. In the second, the 17 characters are "10 JUN 2014 JUL 1", so
    // both names are replaced and the result is "10-06-2014-07-1"; a shortcut that handled only
    // the month in its usual place would miss the second.
    std::vector<std::string> dates = {"Tue, 10 JUN JUL 2014 12:34:56", "Tue, 10 JUN 2014 JUL 12:34:56",
                                      "Tue, 10 Jun 2014 12:34:56 +0200", "Tue, 10 JUNE 2014 12:34:56"};
    // Lengths run from 0 to the full 31 bytes, both included, so the empty text and the uncut one
    // are covered too.
    for (std::size_t n = 0; n <= usual.size(); ++n) dates.push_back(usual.substr(0, n));
    // One byte is swapped for one character, so the character count stays 31 while the byte count
    // grows by one or two for the non-ASCII ones. Byte positions and character positions then part
    // from there on.
    for (std::size_t at = 0; at < usual.size(); ++at) {
        for (const char* other : {" ", "x", "\u00E9", "\u20AC"})
            dates.push_back(std::string(usual).replace(at, 1, other));
    }
    for (const auto& d : dates) EXPECT_EQ(news::convertRssDate(d), plainRssDate(d)) << d;
    // Either side of the edges: 21 and 22 bytes, a character past ASCII ending or following the cut.
    EXPECT_EQ(news::convertRssDate("Tue, 10 JUN 2014 12:3"), "10-06-2014 12:3");
    // 22 bytes is the shortest ASCII input that fills the result: 5 skipped and 17 kept.
    EXPECT_EQ(news::convertRssDate("Tue, 10 JUN 2014 12:34"), "10-06-2014 12:34");
    // Here the two-byte character is the seventeenth kept and must stay whole; in the next check
    // it is the eighteenth and must go entirely.
    EXPECT_EQ(news::convertRssDate("Tue, 10 JUN 2014 12:3\u00E9"), "10-06-2014 12:3\u00E9");
    EXPECT_EQ(news::convertRssDate("Tue, 10 JUN 2014 12:34\u00E9"), "10-06-2014 12:34");
}

TEST(Conversie, PicturesThatStandForNone) {
    // An address with id=0 and the word "undefined" both come out as an empty picture field. The
    // third item guards against matching too much: id=10 also ends in a zero but is a real
    // picture.
    const auto items = convert(
        {{"a", "Tue, 10 JUN 2014 12:00:00 +0200", "http://x/pic.php?id=0", "undefined"},
         {"b", "Tue, 10 JUN 2014 12:00:00 +0200", "", "http://x/pic.php?id=0"},
         {"c", "Tue, 10 JUN 2014 12:00:00 +0200", "http://x/pic.php?id=10", "http://x/pic.php?id=10"}});
    EXPECT_EQ(items[0].smallpic(), "");
    EXPECT_EQ(items[0].largepic(), "");
    EXPECT_EQ(items[1].largepic(), "");
    EXPECT_EQ(items[2].smallpic(), "http://x/pic.php?id=10");
    EXPECT_EQ(items[2].largepic(), "http://x/pic.php?id=10");
}

// Builds a ready list item with tip "1" and no pictures. Link and text derive from the title, so
// the title alone identifies it in a merged list.
news::nieuwsitem extra(const std::string& titel, const std::string& pubdt) {
    return {titel, pubdt, "http://x/" + titel, "<p>" + titel + "</p>", "", "", "1"};
}

TEST(Samenvoegen, TwentyPlusFiveGivesTheTwentyNewestNewestFirst) {
    auto feed = news::conversie(*news::parseXml(rssXml(rssItems(20, "Feed"))), "");
    // Feed items run from 23:30 down to 04:30 on 10 June 2014.
    auto more =
        news::parseXml(itemsXml({extra("Nieuwst", "11-06-2014 08:00"), extra("Oud1", "01-01-2014 10:00"),
                                 extra("Oud2", "02-01-2014 10:00"), extra("Midden", "10-06-2014 12:45"),
                                 extra("Oud3", "03-01-2014 10:00")}));
    // 25 candidates compete for 20 places: Nieuwst, Feed 1 to 11, Midden and Feed 12 to 18 make
    // exactly 20.
    const auto merged = news::readItems(*news::samenvoegen(*feed, *more, 20));
    ASSERT_EQ(merged.size(), 20U);
    EXPECT_EQ(merged[0].titel(), "Nieuwst");
    EXPECT_EQ(merged[0].tip(), "1");
    EXPECT_EQ(merged[1].titel(), "Feed 1");
    // 12:45 falls between Feed 11 (13:30) and Feed 12 (12:30); the old ones and Feed 19, 20 drop out.
    EXPECT_EQ(merged[11].titel(), "Feed 11");
    EXPECT_EQ(merged[12].titel(), "Midden");
    EXPECT_EQ(merged[13].titel(), "Feed 12");
    EXPECT_EQ(merged[19].titel(), "Feed 18");
}

TEST(Samenvoegen, EmptyFeedPlusThreeGivesThoseThreeNewestFirst) {
    auto feed = news::conversie(*news::parseXml(rssXml({})), "");
    auto more = news::parseXml(itemsXml(
        {extra("B", "05-03-2014 10:00"), extra("C", "05-03-2014 09:59"), extra("A", "06-03-2014 00:00")}));
    // The limit is a maximum, not a size to fill: three items stay three. B and C differ by one
    // minute, so the time counts in the order as well as the day.
    const auto merged = news::readItems(*news::samenvoegen(*feed, *more, 20));
    ASSERT_EQ(merged.size(), 3U);
    EXPECT_EQ(merged[0].titel(), "A");
    EXPECT_EQ(merged[1].titel(), "B");
    EXPECT_EQ(merged[2].titel(), "C");
}

TEST(Samenvoegen, UnreadableDatesCountAsOldest) {
    // The unreadable item stands first and only one place is available, so the test fails if the
    // list is cut before it is sorted.
    auto feed = news::parseXml(itemsXml({extra("Kapot", "gisteren"), extra("Goed", "01-01-2014 10:00")}));
    auto more = news::parseXml(itemsXml({}));
    const auto merged = news::readItems(*news::samenvoegen(*feed, *more, 1));
    ASSERT_EQ(merged.size(), 1U);
    EXPECT_EQ(merged[0].titel(), "Goed");
}

TEST(ItemDocument, ReadsAnyRootAndChildElementsOnly) {
    // The titel attribute must not be taken for the titel element, the spaces around the 1 must
    // not hide the tip, and an item without children still counts as an item.
    auto doc =
        news::parseXml("<lijst><item titel='attr'><titel>T</titel><tip> 1 </tip></item><item/></lijst>");
    ASSERT_TRUE(doc);
    const auto items = news::readItems(*doc);
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].titel(), "T");
    EXPECT_TRUE(items[0].isTip());
    EXPECT_FALSE(items[1].isTip());
    EXPECT_FALSE(news::parseXml("<XML><item>"));
}

// Fields share one buffer: empty ones between others, and an item with none, read back apart.
TEST(NieuwsItem, EachFieldReadsBackApart) {
    // Empty fields stand first, in the middle and last, where a wrong boundary would shift text
    // into a neighbouring field.
    const news::nieuwsitem item{"", "10-06-2014 12:00", "", "<p>x</p>", "", "http://x/g.jpg", ""};
    const news::nieuwsitem none;
    const auto again = news::readItems(*news::itemDocument({item, none}));
    ASSERT_EQ(again.size(), 2U);
    // The same checks run on the item as constructed and on the one read back from XML, so a fault
    // in storage shows apart from one in the round trip.
    for (const auto& it : {item, again[0]}) {
        EXPECT_EQ(it.titel(), "");
        EXPECT_EQ(it.pubdt(), "10-06-2014 12:00");
        EXPECT_EQ(it.linkurl(), "");
        EXPECT_EQ(it.artikel(), "<p>x</p>");
        EXPECT_EQ(it.smallpic(), "");
        EXPECT_EQ(it.largepic(), "http://x/g.jpg");
        EXPECT_EQ(it.tip(), "");
    }
    // Walks the fields by number, which relies on the Field values running from 0 to kFieldCount -
    // 1 without gaps.
    for (std::size_t f = 0; f < news::nieuwsitem::kFieldCount; ++f) {
        EXPECT_EQ(none.field(static_cast<news::nieuwsitem::Field>(f)), "");
        EXPECT_EQ(again[1].field(static_cast<news::nieuwsitem::Field>(f)), "");
    }
}

}  // namespace
