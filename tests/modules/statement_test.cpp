/*
 * Opens the statement screen on a simulated device and checks what it fetches, what it shows and
 * how it answers taps, the Back key and passing time. `StatementRig` serves a feed built by
 * `tweets`, starts the app and opens the screen; the tests then drive it through the rig. Two web
 * views matter: the wall, filled with HTML made from the feed, and the tweet box's view, which
 * loads a form by address. Every test builds its own rig, so the clock and the request count start
 * afresh.
 */
#include <gtest/gtest.h>

#include "modules/statement.h"
#include "stage/text_field.h"
#include "stage/touch.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// The tweet's text in CDATA, or with its elements as real child elements as the services send it.
std::string tweets(int n, bool elements = false) {
    // The two hashtags differ only in case, so a test can tell the statement's own tag, which must
    // go, from a lookalike that must stay.
    const std::string text = "Eens! #<em>ZDVtest</em> en #<em>zdvtest</em> @<a class=\"u\">buur</a>";
    std::string x = "<?xml version=\"1.0\"?><reply><statuses>";
    for (int i = 0; i < n; ++i) {
        // Ids count up from 500 and names from "Lezer 0", so a test can tell from a row which item
        // it came from. In CDATA the tags reach the parser as plain characters, without it as
        // child elements.
        x += "<item><id>" + std::to_string(500 + i) + "</id><text>" +
             (elements ? text : "<![CDATA[" + text + "]]>") +
             "</text>"
             "<created_at>Wed Aug 27 13:08:45 +0000 2008</created_at><user><name>Lezer " +
             std::to_string(i) + "</name><profile_image_url>http://x/a.png</profile_image_url></user></item>";
    }
    return x + "</statuses></reply>";
}

// The statement opened from the menu on Thursday 12 June 2014.
struct StatementRig {
    // The routes are set before the app starts, so that its first requests already find their
    // replies. The `*` lets the feed's route match whatever query the screen adds.
    explicit StatementRig(int count = 25, bool elements = false) : rig(opts()) {
        EditionFixture ed;
        ed.statements = {{"4", "De boulevard moet autovrij."}};
        routeEdition(rig, ed);
        rig.device->net().route(std::string(kBase) + "twitterC2.php*",
                                sim::Reply::ok(tweets(count, elements)));
        rig.startOnFrontPage();
        rig.openFromMenu("wlijst1.stelling", 400);
    }
    // The start date is fixed because it ends up in the feed's query, as `since:2014-6-12`.
    static sim::SimOptions opts() {
        sim::SimOptions o;
        o.start = {2014, 6, 12, 10, 0, 0, 0};
        return o;
    }
    modules::SVDD& svdd() { return rig.module<modules::SVDD>(modules::ModuleSlot::stelling); }
    // The cast is unchecked: it holds because the rig runs on the simulated device, whose web
    // views are `SimWebView`.
    sim::SimWebView& wall() { return static_cast<sim::SimWebView&>(svdd().wallView()); }
    sim::SimWebView& tweet() { return static_cast<sim::SimWebView&>(svdd().tweetView()); }
    // Counts since the start of the rig, the load on opening included, so 1 means that the wall
    // has not been fetched again.
    std::size_t feedRequests() {
        return rig.device->net().requestsTo(std::string(kBase) + "twitterC2.php").size();
    }
    AppRig rig;
};

TEST(Statement, ShowsTheStatementAndAWallOfTwentyTweetsWithoutItsOwnHashtag) {
    for (const bool elements : {false, true}) {
        SCOPED_TRACE(elements ? "real elements" : "CDATA");
        StatementRig s(25, elements);
        EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::stelling);
        EXPECT_EQ(s.svdd().node()->childAs<stage::TextField>("kop.stelling_txt")->text(),
                  "De boulevard moet autovrij.");
        const auto reqs = s.rig.device->net().requestsTo(std::string(kBase) + "twitterC2.php");
        ASSERT_EQ(reqs.size(), 1U);
        // Month and day go without a leading zero; decoded, the query reads `ZDVtest
        // since:2014-6-12`.
        EXPECT_EQ(reqs[0].url, std::string(kBase) + "twitterC2.php?url=ZDVtest%20since%3A2014-6-12");
        ASSERT_TRUE(s.wall().attached());
        const std::string page = s.wall().html();
        EXPECT_EQ(page.find("<head><title>Stelling</title>"), 0U);
        // Each row has one "Reageer" link, so counting the links counts the rows: 25 tweets are
        // served and 20 must be shown.
        std::size_t rows = 0;
        for (auto at = page.find("Reageer</a>"); at != std::string::npos;
             at = page.find("Reageer</a>", at + 1))
            ++rows;
        EXPECT_EQ(rows, 20U);
        // Its own hashtag goes, with its "#"; the rest of the text stays whole.
        EXPECT_NE(page.find(">Eens!  en #<font color='#0000FF'>zdvtest</font> @<font color='#0000FF'><a "
                            "class=\"u\">buur</a></font></P>"),
                  std::string::npos);
        EXPECT_EQ(page.find("ZDVtest</font>"), std::string::npos);
        // The first item, id 500, is among the rows; the ampersand is escaped because the address
        // stands in HTML.
        EXPECT_NE(page.find("intent/tweet?in_reply_to=500&amp;hashtags=ZDVtest"), std::string::npos);
    }
}

TEST(Statement, TheWallIsRefreshedEveryMinute) {
    StatementRig s;
    // Still one request after 59 s, a second by 60.5 s: the pair of checks brackets the minute
    // from both sides.
    s.rig.device->advance(59'000);
    EXPECT_EQ(s.feedRequests(), 1U);
    s.rig.device->advance(1'500);
    EXPECT_EQ(s.feedRequests(), 2U);
}

TEST(Statement, ATweetFromTheBoxShowsThePlacedNoticeAndTheBoxCloses) {
    StatementRig s;
    tapCentre(*s.rig.device, *s.svdd().node()->find("onderbalk.tweet_btn"));
    EXPECT_EQ(s.svdd().SWVactief(), 1);
    EXPECT_FALSE(s.wall().attached());
    // The wall goes at once, but the box's view is only expected after this wait.
    s.rig.device->advance(1100);
    ASSERT_TRUE(s.tweet().attached());
    EXPECT_EQ(s.tweet().location(), "http://127.0.0.1:8470/intent/tweet?hashtags=ZDVtest");
    // Reaching the "complete" page is what tells the screen that the tweet was placed.
    s.tweet().navigate("http://127.0.0.1:8470/intent/tweet/complete");
    EXPECT_TRUE(s.svdd().node()->child("geplaatst")->visible());
    EXPECT_EQ(s.svdd().SWVactief(), 0);
    EXPECT_FALSE(s.tweet().attached());
    EXPECT_FALSE(s.wall().attached());  // the notice stays in view
    tapCentre(*s.rig.device, *s.svdd().node()->find("geplaatst.doorgaan_btn"));
    EXPECT_TRUE(s.wall().attached());
    EXPECT_EQ(s.feedRequests(), 1U);  // closing the box does not reload the wall
}

TEST(Statement, BackGoesThroughTwittersPagesThenClosesTheBoxThenLeaves) {
    StatementRig s;
    tapCentre(*s.rig.device, *s.svdd().node()->find("onderbalk.tweet_btn"));
    s.rig.device->advance(1100);
    // A second page in the box gives the first Back something to step back to; the next one finds
    // the form and closes the box.
    s.tweet().navigate("http://127.0.0.1:8470/intent/login");
    s.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(s.tweet().location(), "http://127.0.0.1:8470/intent/tweet?hashtags=ZDVtest");
    EXPECT_EQ(s.svdd().SWVactief(), 1);
    s.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(s.svdd().SWVactief(), 0);
    s.rig.device->advance(1100);
    s.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::voorpagina);
    EXPECT_FALSE(s.wall().attached());
    // The screen number changes with the key itself; the node is only checked to have left the
    // display after this wait.
    s.rig.device->advance(400);
    EXPECT_EQ(s.svdd().node()->parent(), nullptr);
}

TEST(Statement, TheTweetBoxsOwnBarIsOnTopAndItsArrowStepsBackThenClosesTheBox) {
    StatementRig s;
    tapCentre(*s.rig.device, *s.svdd().node()->find("onderbalk.tweet_btn"));
    s.rig.device->advance(1100);
    s.tweet().navigate("http://127.0.0.1:8470/intent/login");
    const auto arrow = s.svdd().node()->find("tweetbox.widgetbalk.terug_btn");
    ASSERT_TRUE(arrow);
    // What a finger on the bar touches is the box's own bar, not the statement's under it.
    const auto b = arrow->localBounds();
    // The centre of the arrow in stage coordinates, where a finger would land.
    const auto at = arrow->localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
    const stage::Node* hit = stage::hitTest(s.rig.device->stage().top(), at);
    ASSERT_TRUE(hit);
    while (hit && hit != arrow.get()) hit = hit->parent();
    // The hit may be a child of the arrow, hence the climb through its parents; had another bar
    // been on top, the climb would end at null and fail here.
    EXPECT_EQ(hit, arrow.get());

    tapCentre(*s.rig.device, *arrow);
    EXPECT_EQ(s.tweet().location(), "http://127.0.0.1:8470/intent/tweet?hashtags=ZDVtest");
    EXPECT_EQ(s.svdd().SWVactief(), 1);
    EXPECT_TRUE(s.tweet().attached());
    tapCentre(*s.rig.device, *arrow);
    EXPECT_EQ(s.svdd().SWVactief(), 0);
    // The box is hidden and the wall back only after this wait, though `SWVactief` is 0 at once.
    s.rig.device->advance(1100);
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::stelling);
    EXPECT_FALSE(s.svdd().node()->child("tweetbox")->visible());
    EXPECT_FALSE(s.tweet().attached());
    EXPECT_TRUE(s.wall().attached());
}

TEST(Statement, TheHowToPageAndBackToTheWall) {
    StatementRig s;
    tapCentre(*s.rig.device, *s.svdd().node()->find("onderbalk.hoe_btn"));
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::stellingHoe);
    EXPECT_NE(s.wall().html().find("Hoe werkt het?"), std::string::npos);
    // Two minutes would hold two refreshes of the wall, had they gone on.
    s.rig.device->advance(120'000);  // no refresh replaces the how-to page
    EXPECT_NE(s.wall().html().find("Hoe werkt het?"), std::string::npos);
    s.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::stelling);
    s.rig.device->advance(50);  // the wall is loaded again at once
    EXPECT_NE(s.wall().html().find("Reageer"), std::string::npos);
}

}  // namespace

namespace {

// A reply form opened from the wall's "Reageer" takes the wall's own view: back from it, or
// "Doorgaan" once the reply is placed, shows the statement's wall again, reloaded so that the reply
// is on it; only the next back leaves the statement.
TEST(Statement, BackOrDoorgaanFromAReplyFormReturnsToTheWall) {
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "reply placed, Doorgaan" : "back from the form");
        StatementRig s;
        // Navigating the wall's own view stands for a tap on "Reageer"; the tweet box is not
        // involved.
        s.wall().navigate("http://127.0.0.1:8470/intent/tweet?in_reply_to=500&hashtags=ZDVtest");
        // From here the feed has three tweets instead of 25, so a reloaded wall can be told from
        // the old one.
        s.rig.device->net().route(std::string(kBase) + "twitterC2.php*", sim::Reply::ok(tweets(3)));
        if (placed) {
            s.wall().navigate("http://127.0.0.1:8470/intent/tweet/complete");
            ASSERT_TRUE(s.svdd().node()->child("geplaatst")->visible());
            tapCentre(*s.rig.device, *s.svdd().node()->find("geplaatst.doorgaan_btn"));
        } else {
            s.rig.device->key(platform::SystemKey::Back);
        }
        // Far less than a minute, so the second request comes from the return to the wall and not
        // from the periodic refresh.
        s.rig.device->advance(100);
        EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::stelling);
        EXPECT_FALSE(s.svdd().node()->child("geplaatst")->visible());
        EXPECT_EQ(s.feedRequests(), 2U) << "the wall is fetched again";
        ASSERT_TRUE(s.wall().attached());
        // The wall is HTML handed to the view, not a page loaded by address, so the form's address
        // must be gone.
        EXPECT_EQ(s.wall().location(), "about:blank");
        // Three tweets run from "Lezer 0" to "Lezer 2"; "Lezer 3" would mean that the first feed
        // is still shown.
        EXPECT_NE(s.wall().html().find("Lezer 2</i>"), std::string::npos);
        EXPECT_EQ(s.wall().html().find("Lezer 3</i>"), std::string::npos);
        // One Back is enough to leave: the reply form must not linger as a page to step back to.
        s.rig.device->key(platform::SystemKey::Back);
        EXPECT_EQ(s.rig.app->nav().scherm, state::Scherm::voorpagina);
    }
}

}  // namespace
