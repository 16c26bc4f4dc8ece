/*
 * Checks the pull-down menu and the tweet wall that opens from it. The TweetFeed tests call the
 * parsing and page-building functions on XML text without an app; the Menu tests run the whole app
 * through MenuRig, which serves an edition and 80 tweets and waits for the front page. From there
 * they tap, advance simulated time and look at the stage, the web view or the addresses handed to
 * the device. The waits matter, because the menu and the wall move in and out over time.
 */
#include <gtest/gtest.h>

#include <set>

#include "modules/top_bar.h"
#include "modules/tweet_feed.h"
#include "news/front_page.h"
#include "news/slider.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/redraw_check.h"

namespace {

using namespace testing_support;

// Each item carries a highlighted tag and a link inside CDATA, and a name with escaped angle
// brackets. The ids run from 1000, so the first tweet can be recognised, and the brackets show
// later whether a name is taken for markup.
std::string tweetsXml(int n) {
    std::string x = "<?xml version=\"1.0\"?><reply><statuses>";
    for (int i = 0; i < n; ++i) {
        x += "<item><id>" + std::to_string(1000 + i) +
             "</id><text><![CDATA[Mooi weer #<em>vevuzu</em> @<a class=\"u\">strand</a>]]></text>"
             "<created_at>Wed Aug 27 13:08:45 +0000 2008</created_at><user><name>Lezer &lt;" +
             std::to_string(i) +
             "&gt;</name><profile_image_url>http://127.0.0.1:8470/img/avatar-1.png</profile_image_url></"
             "user></item>";
    }
    return x + "</statuses></reply>";
}

TEST(TweetFeed, ReadsUpToTheLimitAndBuildsTheWallPage) {
    const auto tweets = modules::readTweets(tweetsXml(80), 50);
    ASSERT_EQ(tweets.size(), 50U);
    EXPECT_EQ(tweets[0].id, "1000");
    // The wall's time only rearranges the feed's date: 13:08:45 +0000 stays 13:08:45, with no
    // shift to local time.
    EXPECT_EQ(modules::wallTime(tweets[0].created_at), "27-08-2008 13:08:45");
    // The two kinds of markup are treated differently: `em` is replaced by a blue font element,
    // while a link is kept and wrapped in one.
    EXPECT_EQ(modules::recolour("#<em>x</em> @<a class=\"u\">y</a>"),
              "#<font color='#0000FF'>x</font> @<font color='#0000FF'><a class=\"u\">y</a></font>");
    const auto page = modules::buildWallPage("<title>Twitter</title>", tweets, false,
                                             [](const modules::Tweet& t) { return "<i>" + t.name + "</i>"; });
    EXPECT_NE(page.find("#<font color='#0000FF'>vevuzu</font>"), std::string::npos);
    EXPECT_EQ(page.find("<em>"), std::string::npos);
    // A reply without statuses and a text that is not XML both give an empty list and no
    // exception, so the caller needs no separate error path.
    EXPECT_TRUE(modules::readTweets("<reply/>", 50).empty());
    EXPECT_TRUE(modules::readTweets("geen xml", 50).empty());
    const auto empty = modules::buildWallPage("<title>Twitter</title>", {}, true,
                                              [](const modules::Tweet&) { return std::string(); });
    // Position 0 means that the page starts with the head, and that the given title comes before
    // the viewport setting.
    EXPECT_EQ(empty.find("<head><title>Twitter</title><meta name=\"viewport\""), 0U);
    EXPECT_NE(empty.find("initial-scale=0.8"), std::string::npos);
    EXPECT_EQ(empty.find("<img"), std::string::npos);
}

TEST(TweetFeed, TheTextIsTheWholeFragmentWhateverFormItCameIn) {
    // The fragment ends in two `em` elements with only a space between them, which a parser that
    // drops blank text would lose. It also holds `&amp;` both in an address and in the text, to
    // show that entities are decoded one level and no further.
    const std::string fragment =
        "Zon op het strand #<em>vevuzu</em> met @<a class=\"tweet-url\" "
        "href=\"http://x/u?a=1&amp;b=2\">buur</a> "
        "<em>mooi</em> <em>weer</em> &amp; meer";
    struct Case {
        const char* form;
        std::string text;  // the content of `text` as the feed sends it
    };
    for (const Case& c : {
             Case{"real elements", fragment},
             Case{"escaped markup",
                  "Zon op het strand #&lt;em&gt;vevuzu&lt;/em&gt; met @&lt;a class=\"tweet-url\" "
                  "href=\"http://x/u?a=1&amp;amp;b=2\"&gt;buur&lt;/a&gt; &lt;em&gt;mooi&lt;/em&gt; "
                  "&lt;em&gt;weer&lt;/em&gt; &amp;amp; meer"},
             Case{"CDATA", "<![CDATA[" + fragment + "]]>"},
         }) {
        SCOPED_TRACE(c.form);
        const auto tweets = modules::readTweets(
            "<r><statuses><item><id>1</id><text>" + c.text + "</text></item></statuses></r>", 50);
        // In the escaped form `&amp;amp;b=2` must come out as `&amp;b=2`. With real elements the
        // parser has already taken the markup apart, so it has to be written back as text to
        // match.
        ASSERT_EQ(tweets.size(), 1U);
        EXPECT_EQ(tweets[0].text, fragment);
    }
}

struct MenuRig {
    explicit MenuRig(const std::function<void(AppRig&)>& routes = {}) {
        routeEdition(rig, EditionFixture{});
        // Runs after the standard edition replies and before the start, so a test can set its own
        // feeds in time for the first load. The check is needed because calling an empty
        // std::function throws.
        if (routes) routes(rig);
        rig.device->net().route(std::string(kBase) + "tweets/wall.php?q=x&rpp=50",
                                sim::Reply::ok(tweetsXml(80)));
        rig.startOnFrontPage();
    }
    shell::appbasis& app() { return *rig.app; }
    // The cast is to a reference, so a menu of another type ends the test with std::bad_cast and
    // not with a null pointer.
    modules::bovenbalk& topBar() { return dynamic_cast<modules::bovenbalk&>(*app().run().menu); }
    // The same button opens and closes the menu, so this toggles. The wait lets the bar finish
    // moving.
    void menu() {
        tapCentre(*rig.device, *app().run().display.bovenbalk->child("menu_btn"));
        rig.device->advance(1500);
    }
    AppRig rig;
};

// The open menu covers the front page: the slider goes on changing under it, and not one frame is
// drawn for that; closed again, the menu uncovers the slider as it is now.
TEST(Menu, OverTheRunningSliderNoFrameIsDrawn) {
    auto slides = rssItems(3, "Slide");
    for (std::size_t i = 0; i < slides.size(); ++i)
        slides[i].largePic = std::string(kBase) + "img/groot" + std::to_string(i) + ".jpg";
    MenuRig m([&](AppRig& rig) {
        rig.device->net().route(std::string(kFeeds) + "?tem=ZDV_RSS_APP_ALL", sim::Reply::ok(rssXml(slides)));
    });
    m.menu();
    ASSERT_TRUE(m.app().nav().menuNeer);
    // Made only once the menu is down, so that the frames of its opening are not among those
    // counted.
    testing_support::PartialWindow window(m.rig.device->stage());
    const auto& slider = m.app().run().voorpagina.slider();
    ASSERT_EQ(slider.pauzeStatus(), news::SliderStand::pauze);
    ASSERT_GT(slider.qpics(), 1);
    // The menu holds the list's gesture: the slides stay, the timing bar runs and restarts.
    const auto bar = m.app().run().voorpagina.pane().find("slider.indistaaf");
    // Guards against an empty result: zero drawn frames would also come from a slider that stands
    // still. More than 20 different bar heights show that it really ran under the menu.
    std::set<double> heights;
    int drawn = 0;
    // 600 frames of 1/60 second, ten seconds in all.
    for (int f = 0; f < 60 * 10; ++f) {
        m.rig.device->advance(1000.0 / 60.0);
        heights.insert(bar->height());
        if (!window.redraw().empty()) ++drawn;
        ASSERT_EQ(window.changedOutsideDamage(), 0) << "at " << m.rig.device->stage().now() << " ms";
    }
    EXPECT_GT(heights.size(), 20U);
    EXPECT_EQ(drawn, 0);
    m.menu();  // closes it
    ASSERT_FALSE(m.app().nav().menuNeer);
    // Brings the window up to date with the uncovered slider first; the next line then compares
    // that partial drawing with a full one.
    window.redraw();
    EXPECT_EQ(window.differenceFromFull(), "");
}

TEST(Menu, TheFirstOpeningInARunTurnsTheLowerPageAsAHint) {
    MenuRig m;
    auto page = m.app().run().display.bovenbalk->child("wlijst2");
    tapCentre(*m.rig.device, *m.app().run().display.bovenbalk->child("menu_btn"));
    m.rig.device->advance(800);  // the bar is down, the hint turns
    EXPECT_GT(std::abs(page->rotationY()), 10);
    // 1800 ms after the tap the page lies flat again.
    m.rig.device->advance(1000);
    EXPECT_EQ(page->rotationY(), 0);
    m.menu();  // close
    m.rig.device->advance(100);
    tapCentre(*m.rig.device, *m.app().run().display.bovenbalk->child("menu_btn"));
    m.rig.device->advance(800);
    // Measured at the same 800 ms after the tap at which the first opening was in mid-turn, so a
    // zero here means no hint and not a finished one.
    EXPECT_EQ(page->rotationY(), 0);  // not again in this run
    m.app().TotaalVervers();
    m.rig.device->advance(4000);
    // Looked up again because TotaalVervers starts the app's run afresh. The hint returns with it,
    // so the rule of once holds per run.
    auto fresh = m.app().run().display.bovenbalk->child("wlijst2");
    tapCentre(*m.rig.device, *m.app().run().display.bovenbalk->child("menu_btn"));
    m.rig.device->advance(800);
    EXPECT_GT(std::abs(fresh->rotationY()), 10);
}

TEST(Menu, TheTweetWallShowsFiftyTweetsAndTheBackKeyClosesItThenTheMenu) {
    MenuRig m;
    auto& app = m.app();
    m.menu();
    // The hint turns this very page until some 1800 ms after the first tap, and menu() waits only
    // 1500. The extra time leaves the tile flat and in place for the tap.
    m.rig.device->advance(1200);
    tapCentre(*m.rig.device, *app.run().display.bovenbalk->find("wlijst2.social"));
    EXPECT_TRUE(m.topBar().wallOpen());
    m.rig.device->advance(800);
    auto* view = m.topBar().wallView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->attached());
    const std::string page = static_cast<sim::SimWebView*>(view)->html();
    EXPECT_EQ(page.find("<head><title>Twitter in Vevuzu</title>"), 0U);
    std::size_t rows = 0;
    // Each tweet on the wall has one picture, so the images count the rows: 50 of the 80 served.
    for (auto at = page.find("<img"); at != std::string::npos; at = page.find("<img", at + 1)) ++rows;
    EXPECT_EQ(rows, 50U);
    EXPECT_NE(page.find("<i>Lezer &lt;0&gt;  - 27-08-2008 13:08:45</i>"),
              std::string::npos);  // the name is plain text
    EXPECT_FALSE(app.lader().ladernu);
    m.rig.device->key(platform::SystemKey::Back);
    // The wall counts as closed at once, but its node stays until it has slid away, hence the wait
    // before wall() is null. The first back key must leave the menu down; only the second closes
    // it.
    EXPECT_FALSE(m.topBar().wallOpen());
    EXPECT_TRUE(app.nav().menuNeer);
    m.rig.device->advance(800);
    EXPECT_EQ(m.topBar().wall(), nullptr);
    m.rig.device->key(platform::SystemKey::Back);
    EXPECT_FALSE(app.nav().menuNeer);
}

TEST(Menu, FeedbackEntryOpensTheMailAndTheScreenStays) {
    MenuRig m;
    m.menu();
    m.rig.device->advance(1200);
    tapCentre(*m.rig.device, *m.app().run().display.bovenbalk->find("wlijst1.meningmail"));
    ASSERT_FALSE(m.rig.device->openedUrls().empty());
    // The recipient is the partner address from the edition file, so this also shows that the menu
    // reads the loaded edition.
    EXPECT_EQ(m.rig.device->openedUrls().back(),
              "mailto:redactie@example.org?subject=Mening appDe Zandvoeter(and)");
    EXPECT_EQ(m.app().nav().scherm, state::Scherm::voorpagina);
}

}  // namespace
