/*
 * Compares the HTML from news::buildArticlePage and news::articleBody with text written out by
 * hand, for Android and for iOS. The expected pages are joined from the constants in page order:
 * head, title, optional picture, date, body, end. A second table gives articleBody small fragments
 * that show its rules for escaped tags and paragraph openings. The last test searches one page for
 * the fields that must be escaped and the one that must not.
 */
#include <gtest/gtest.h>

#include <string>

#include "news/article_page.h"

namespace {

using news::ArticleFields;

// The pieces written out as the web view must receive them.
constexpr const char* kHeadAnd =
    "<html lang=\"nl\"><head><meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\"/>"
    "<title>Kermis op de boulevard</title><style type=\"text/css\">\tbody {\tmargin: "
    "10;\t}\t</style></head><body>";
// Differs from the Android head in two places: the initial scale is 0.8 instead of 1.0, and a
// space follows the body tag. The comparison is exact, so that trailing space counts.
constexpr const char* kHeadIos =
    "<html lang=\"nl\"><head><meta name=\"viewport\" content=\"width=device-width, initial-scale=0.8\"/>"
    "<title>Kermis op de boulevard</title><style type=\"text/css\">\tbody {\tmargin: "
    "10;\t}\t</style></head><body> ";
constexpr const char* kTitleAnd =
    "<h1 STYLE=\"font-family:arial;font-size: 18pt;font-weight:bold;margin:1em 0;\">";
constexpr const char* kTitleIos =
    "<h1 STYLE=\"font-family:arial;font-size: 24pt;font-weight:bold;margin:1em 0;\">";
constexpr const char* kPicOpen = "<center><img src=\"";
// Begins with the quote that ends src and leaves alt open after the title; the quote that ends alt
// is the first character of kPicClose. The title is part of the text, so a test with another title
// writes this piece itself.
constexpr const char* kAlt = "\" alt=\"Foto: Kermis op de boulevard";
constexpr const char* kPicClose =
    "\" style=\"min-width:97%; max-width:97%; white-space:nowrap; overflow:hidden; margin:0; padding:0; "
    "margin-bottom:-3px;\"border=\"none\" "
    "/></center><br>";
constexpr const char* kDateAnd = "<P STYLE=\"font-family:arial;\"><i><FONT COLOR=\"636363\">";
constexpr const char* kDateIos = "<P STYLE=\"font-family:arial;font-size: 12pt;\"><i><FONT COLOR=\"636363\">";
constexpr const char* kDateEndAnd = "</FONT></i><br>";
// The date's paragraph is closed and another opened at once, so the body's own paragraph tag comes
// right after an empty one. The Android ending leaves the date's paragraph open after the line
// break.
constexpr const char* kDateEndIos = "</FONT></i></P><P STYLE=\"font-family:arial;font-size: 14pt;\">";
constexpr const char* kParaAnd = "<P STYLE=\"font-family:arial;\">";
constexpr const char* kParaIos = "<P STYLE=\"font-family:arial;font-size: 14pt;\">";
constexpr const char* kEnd = "</P><br><br><br><br></body></html>";

struct PageCase {
    const char* name;
    bool ios;
    // An empty address means that image, alt text and closing markup all drop out of the expected
    // page.
    std::string pic;
    std::string expected;
};

class ArticlePage : public testing::TestWithParam<PageCase> {};

TEST_P(ArticlePage, ExactText) {
    const auto& c = GetParam();
    const ArticleFields f{"Kermis op de boulevard", "04-06-2014 09:05", c.pic, "<p>Een draaimolen.</p>"};
    EXPECT_EQ(news::buildArticlePage(f, c.ios), c.expected);
}

const std::string kPic = "http://127.0.0.1:8470/img/kermis.jpg";

// The first piece is wrapped in std::string because two const char pointers cannot be added; the
// rest is then appended to it.
INSTANTIATE_TEST_SUITE_P(
    Platforms, ArticlePage,
    testing::Values(PageCase{"AndroidWithPicture", false, kPic,
                             std::string(kHeadAnd) + kTitleAnd + "Kermis op de boulevard</h1>" + kPicOpen +
                                 kPic + kAlt + kPicClose + kDateAnd + "04-06-2014 09:05" + kDateEndAnd +
                                 kParaAnd + "Een draaimolen.</p>" + kEnd},
                    PageCase{"AndroidWithoutPicture", false, "",
                             std::string(kHeadAnd) + kTitleAnd + "Kermis op de boulevard</h1>" + kDateAnd +
                                 "04-06-2014 09:05" + kDateEndAnd + kParaAnd + "Een draaimolen.</p>" + kEnd},
                    PageCase{"IosWithPicture", true, kPic,
                             std::string(kHeadIos) + kTitleIos + "Kermis op de boulevard</h1>" + kPicOpen +
                                 kPic + kAlt + kPicClose + kDateIos + "04-06-2014 09:05" + kDateEndIos +
                                 kParaIos + "Een draaimolen.</p>" + kEnd},
                    PageCase{"IosWithoutPicture", true, "",
                             std::string(kHeadIos) + kTitleIos + "Kermis op de boulevard</h1>" + kDateIos +
                                 "04-06-2014 09:05" + kDateEndIos + kParaIos + "Een draaimolen.</p>" + kEnd}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

struct BodyCase {
    const char* name;
    std::string body;
    std::string android;
};

class ArticleBody : public testing::TestWithParam<BodyCase> {};

TEST_P(ArticleBody, Android) {
    EXPECT_EQ(news::articleBody(GetParam().body, false), GetParam().android);
}

// In the first case the escaped img tag is taken out at both places, while the escaped b tag
// differs from it and stays. The last case shows that the paragraph rule matches the lowercase
// tag: the uppercase one comes out as it went in.
INSTANTIATE_TEST_SUITE_P(
    Rules, ArticleBody,
    testing::Values(
        // The escaped picture tag goes, everywhere it is repeated; the paragraph stays.
        BodyCase{"EscapedTagDropped",
                 "&lt;img src=\"a.jpg\"&gt;<p>Tekst</p>&lt;img src=\"a.jpg\"&gt;&lt;b&gt;",
                 std::string(kParaAnd) + "Tekst</p>&lt;b&gt;"},
        BodyCase{"LtWithoutGtUnchanged", "<p>3 &lt 4 en verder", std::string(kParaAnd) + "3 &lt 4 en verder"},
        BodyCase{"GtOnlyBeforeLtUnchanged", "a &gt; b &lt c", "a &gt; b &lt c"},
        BodyCase{"EveryParagraphOpened", "<p>Een</p><p>Twee</p><P>Drie</P>",
                 std::string(kParaAnd) + "Een</p>" + kParaAnd + "Twee</p><P>Drie</P>"}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(ArticleBody, IosParagraphOpening) {
    EXPECT_EQ(news::articleBody("<p>Een</p>", true), std::string(kParaIos) + "Een</p>");
}

TEST(ArticlePageEscaping, TitleDateAndPictureAddressAreText) {
    // Between them the first three fields hold the ampersand, both angle brackets and both kinds
    // of quote. A raw double quote in the address would end src early and turn onerror into an
    // attribute of its own.
    const ArticleFields f{"Tom & Jerry <b>\"live\"</b>", "<i>'morgen'</i>",
                          "http://x/a.jpg?a=1&b=\"2\" onerror='x'", "<p><b>vet</b></p>"};
    const std::string page = news::buildArticlePage(f, false);
    EXPECT_NE(page.find(std::string(kTitleAnd) + "Tom &amp; Jerry &lt;b&gt;&quot;live&quot;&lt;/b&gt;</h1>"),
              std::string::npos);
    EXPECT_NE(page.find(std::string(kDateAnd) + "&lt;i&gt;&#39;morgen&#39;&lt;/i&gt;" + kDateEndAnd),
              std::string::npos);
    EXPECT_NE(page.find(std::string(kPicOpen) + "http://x/a.jpg?a=1&amp;b=&quot;2&quot; onerror=&#39;x&#39;" +
                        "\" alt=\"Foto: Tom &amp; Jerry &lt;b&gt;&quot;live&quot;&lt;/b&gt;" + kPicClose),
              std::string::npos);
    EXPECT_NE(page.find("<title>Tom &amp; Jerry &lt;b&gt;&quot;live&quot;&lt;/b&gt;</title>"),
              std::string::npos);
    // The body is the feed's HTML and is not escaped.
    EXPECT_NE(page.find(std::string(kParaAnd) + "<b>vet</b></p>" + kEnd), std::string::npos);
}

}  // namespace
