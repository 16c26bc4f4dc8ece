/*
 * Checks what the app does from launch until the news is there, and what a full restart keeps or
 * throws away. Most tests set the screen size, date, stored values or network answers first,
 * because the start reads them, and then look at the state, the splash and the requests made. Two
 * kinds of restart occur: restartProcess with a new start keeps only what the device has stored,
 * while TotaalVervers starts over inside the running app and also keeps the part returned by
 * herstart().
 */
#include <gtest/gtest.h>

#include <regex>

#include "news/category_window.h"
#include "news/scroll_list.h"
#include "shell/amf3.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// Sets the size in device pixels and leaves the other options at their defaults.
sim::SimOptions onScreen(int w, int h) {
    sim::SimOptions o;
    o.widthPx = w;
    o.heightPx = h;
    return o;
}

// Fixes the clock at half past eight on the given day, so that results derived from the date do
// not depend on when the tests run.
sim::SimOptions onDate(int y, int m, int d) {
    sim::SimOptions o;
    o.start = {y, m, d, 8, 30, 0, 0};
    return o;
}

TEST(Startup, ScreenMetricsAndWebViewRectangles) {
    AppRig rig(onScreen(480, 800));
    rig.start();
    auto& app = *rig.app;
    // The canvas is 320 units wide, so 480 pixels give 480 / 320 = 1.5 and the height becomes 800
    // / 1.5 = 533.33 units.
    EXPECT_DOUBLE_EQ(app.canvas().verhouding, 1.5);
    EXPECT_NEAR(app.canvas().schermhoog, 533.33, 0.01);
    EXPECT_DOUBLE_EQ(app.root().scaleX(), 1.5);
    const auto article = (*app.run().artikelWebView).rect();
    // Web views are placed in device pixels and not in canvas units: 99.975 is 66.65 units times
    // 1.5. The lower edge at 740 leaves 60 pixels, or 40 units, free at the bottom.
    EXPECT_NEAR(article.y, 99.975, 1e-9);
    EXPECT_NEAR(article.y + article.height, 740, 1e-9);
    EXPECT_NEAR(article.width, 480, 1e-9);
    EXPECT_FALSE((*app.run().artikelWebView).attached());
    const auto panel = (*app.run().panelWebView).rect();
    // The panel starts 40 units down, 40 * 1.5 = 60, and runs to the bottom of the screen.
    EXPECT_NEAR(panel.y, 60, 1e-9);
    EXPECT_NEAR(panel.y + panel.height, 800, 1e-9);
    EXPECT_FALSE((*app.run().panelWebView).attached());
}

TEST(Startup, CanvasHeightFollowsTheAspectRatio) {
    // The width is fixed at 320 units, so the height is h * 320 / w. Both 320x480 and 640x960 give
    // 480, while 480x800 gives 533.33.
    for (auto [w, h, units] : {std::tuple{320, 480, 480.0}, {640, 960, 480.0}, {480, 800, 533.333333}}) {
        AppRig rig(onScreen(w, h));
        rig.start();
        EXPECT_NEAR(rig.app->canvas().schermhoog, units, 1e-4) << w << "x" << h;
        EXPECT_NEAR(rig.app->run().startlogo->y(), units / 2, 1e-4);
    }
}

TEST(Startup, FirstStartMakesAndStoresTheIdentifierLaterStartsReadItBack) {
    AppRig rig;
    rig.start();
    ASSERT_TRUE(rig.app->opgeslagen().AppGUID);
    const std::string id = *rig.app->opgeslagen().AppGUID;
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
    const auto stored = rig.device->memory().get("AppGUID");
    ASSERT_TRUE(stored);
    // The stored value is an AMF3 string: 06 marks the type, and 49 hexadecimal is 73, which is 36
    // * 2 + 1, the length of the identifier with the low bit set for text that follows directly.
    EXPECT_EQ(stored->substr(0, 2), std::string("\x06\x49", 2));
    EXPECT_EQ(stored->substr(2), id);

    // Ends the app but keeps the device's memory, so the identifier can only come from there at
    // the next start.
    rig.restartProcess();
    rig.options.seed = 7;  // a later start draws other random numbers, yet keeps the identifier
    rig.start();
    EXPECT_EQ(rig.app->opgeslagen().AppGUID, id);
    rig.app->TotaalVervers();
    EXPECT_EQ(rig.app->opgeslagen().AppGUID, id);
}

TEST(Startup, RemembersTipDetailsWholeAndLeavesEmptyOnesAlone) {
    AppRig rig;
    // The letter takes two bytes in UTF-8, so the loop stops after 35 letters at 70 bytes. In AMF3
    // the length is then written as 70 * 2 + 1 = 141, which no longer fits in a single length byte
    // (at most 127), so the longer form is tested too.
    std::string naam;
    while (naam.size() < 70) naam += "ë";
    rig.device->memory().set("tipnaam", *shell::encodeAmf3String(naam));
    rig.start();
    EXPECT_EQ(rig.app->opgeslagen().tipnaam, naam);
    EXPECT_EQ(rig.app->opgeslagen().tipemail, std::nullopt);

    // The empty name must not wipe the stored one, while the address given with it is kept.
    as<modules::ModuleHost>(*rig.app).tipgegevens("", "lezer@example.org");
    EXPECT_EQ(rig.app->opgeslagen().tipnaam, naam);
    // Shows that the address went to the device's memory and not only into the running state.
    rig.restartProcess();
    rig.start();
    EXPECT_EQ(rig.app->opgeslagen().tipnaam, naam);
    EXPECT_EQ(rig.app->opgeslagen().tipemail, "lezer@example.org");
}

TEST(Startup, DamagedStoredValuesReadAsUnset) {
    AppRig rig;
    // Announces 36 bytes of text, but only the 4 of the word follow.
    rig.device->memory().set("tipnaam", std::string("\x06\x49kort", 6));
    // Does not begin with the AMF3 marker for a string.
    rig.device->memory().set("tipemail", "geen amf");
    // Begins with 0A, the AMF3 marker for an object, where a string has 06.
    rig.device->memory().set("AppGUID", std::string("\x0A\x49", 2));
    rig.start();
    EXPECT_EQ(rig.app->opgeslagen().tipnaam, std::nullopt);
    EXPECT_EQ(rig.app->opgeslagen().tipemail, std::nullopt);
    // An identifier that cannot be read is made anew and stored whole.
    ASSERT_TRUE(rig.app->opgeslagen().AppGUID);
    EXPECT_EQ(shell::decodeAmf3String(*rig.device->memory().get("AppGUID")), rig.app->opgeslagen().AppGUID);
}

struct EditionCase {
    int y, m, d;
    const char* file;
};

class EditionFileName : public ::testing::TestWithParam<EditionCase> {};

TEST_P(EditionFileName, WeekNumberWithTheCalendarYear) {
    const auto c = GetParam();
    AppRig rig(onDate(c.y, c.m, c.d));
    rig.start();
    const auto& reqs = rig.device->net().requests();
    // The request goes out during start itself, without any time passing, and nothing else is
    // asked for yet.
    ASSERT_EQ(reqs.size(), 1U);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].url, rig.app->inst().serverurl1 + c.file);
}

// The first two dates are where week and year part ways. 1 January 2016 lies in week 53, which ISO
// counts to 2015, and 29 December 2014 in week 1 of 2015, yet the file name takes the year of the
// date itself. The third is an ordinary day in week 7.
INSTANTIATE_TEST_SUITE_P(Dates, EditionFileName,
                         ::testing::Values(EditionCase{2016, 1, 1, "testXML/U13W53J2016.xml"},
                                           EditionCase{2014, 12, 29, "testXML/U13W1J2014.xml"},
                                           EditionCase{2013, 2, 14, "testXML/U13W7J2013.xml"}));

TEST(Startup, DateValuesOfTheStart) {
    sim::SimOptions o = onDate(2013, 2, 7);
    o.start.hour = 9;
    o.start.minute = 5;
    o.start.second = 7;
    AppRig rig(o);
    rig.start();
    // Month and day have no leading zeros here. In the time below, the minutes and seconds do get
    // them and the hour does not.
    EXPECT_EQ(rig.app->editie().SVDDvandaag, "2013-2-7");
    // 7 February 2013 was a Thursday, day 4 when counting from Monday as 1.
    EXPECT_EQ(rig.app->dezeStart().dagnummer, 4);
    EXPECT_EQ(rig.app->dezeStart().huidigweek, 6);
    EXPECT_EQ(rig.app->run().scrollList.HPbijgewerkt(), "9:05:07");
    EXPECT_EQ(rig.app->dezeStart().proxyurl, rig.app->inst().serverurl1 + "xml_proxy.php?url=");
    // Compares only the last 23 characters, the length of the expected text, so the server part
    // may differ. The space in the category name stays as it is.
    EXPECT_EQ(
        rig.app->editie().categorieUrlArray[3].substr(rig.app->editie().categorieUrlArray[3].size() - 23),
        "category=Laatste nieuws");
}

TEST(Startup, SplashLineGrowsAndTheBarFollowsTheFeeds) {
    AppRig rig;
    rig.start();
    auto logo = rig.app->run().startlogo;
    ASSERT_TRUE(logo);
    auto balk = logo->find("lader.balk");
    auto lijn = logo->find("lader.lijn");
    ASSERT_TRUE(balk && lijn);
    EXPECT_EQ(balk->width(), 0);
    EXPECT_EQ(lijn->width(), 0);
    EXPECT_FALSE(logo->mouseEnabled());
    // The line grows with time alone and reaches 300 after about two seconds. The bar stays at 0
    // until vplader reports progress.
    rig.device->advance(1000);
    EXPECT_GT(lijn->width(), 150);
    EXPECT_LT(lijn->width(), 300);
    rig.device->advance(1100);
    EXPECT_NEAR(lijn->width(), 300, 1e-9);
    // A step is worth 60 units of width, so 3 gives 180.
    rig.app->loader().vplader(3);
    rig.device->advance(900);
    EXPECT_NEAR(balk->width(), 180, 1e-9);
    as<news::FrontPageHost>(*rig.app).logoUit();  // after the first build the bar no longer moves
    // Would take the bar to 5 * 60 = 300 if it still moved.
    rig.app->loader().vplader(5);
    rig.device->advance(900);
    EXPECT_NEAR(balk->width(), 180, 1e-9);
}

TEST(Startup, EditionFileThatNeverArrivesLeavesTheSplashUp) {
    AppRig rig;
    rig.device->net().route("*", sim::Reply::never());
    rig.start();
    // Two minutes without an answer: no time limit takes the splash away or marks the app as
    // started.
    rig.device->advance(120'000);
    auto logo = rig.app->run().startlogo;
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->parent(), &rig.app->root());
    EXPECT_TRUE(logo->visible());
    EXPECT_EQ(logo->alpha(), 1);
    EXPECT_TRUE(rig.app->lader().ladernu);
    EXPECT_FALSE(rig.app->lader().gestart);
}

TEST(Startup, FullRestartShowsTheSplashAgainFromZero) {
    AppRig rig;
    rig.device->net().route("*", sim::Reply::never());
    rig.start();
    rig.device->advance(2500);
    // Brings line and bar well away from 0 first, so that the zeros after the restart mean
    // something.
    rig.app->loader().vplader(4);
    rig.device->advance(1000);
    rig.app->TotaalVervers();
    // Fetched again, as the restart makes a new splash. The count below shows that the previous
    // one has left the root.
    auto logo = rig.app->run().startlogo;
    ASSERT_TRUE(logo);
    int splashes = 0;
    for (const auto& c : rig.app->root().children()) splashes += c->name() == "startlogo";
    EXPECT_EQ(splashes, 1);
    EXPECT_EQ(logo->find("lader.balk")->width(), 0);
    EXPECT_EQ(logo->find("lader.lijn")->width(), 0);
    rig.device->advance(500);
    EXPECT_GT(logo->find("lader.lijn")->width(), 0);
    EXPECT_EQ(rig.device->net().requests().size(), 2U);
    EXPECT_EQ(rig.device->net().pendingCount(), 1U);  // the first request was given up
    EXPECT_EQ(rig.device->webViews().size(), 2U);     // made anew, the old ones gone
}

// A full restart keeps the fallback state and the front-page blocks' names and feeds: a restart
// caused by a failing primary server asks the fallback server, and so do the ones after it.
TEST(Restart, TheFallbackStateAndTheBlocksFeedsSurvive) {
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    // The primary server fails and the fallback server stays silent, so the app comes to rest in
    // the state just after the switch.
    rig.device->net().route(std::string(kBase) + "testXML/*", sim::Reply::status(500));
    rig.device->net().route("http://127.0.0.1:8471/testXML/*", sim::Reply::never());
    rig.start();
    rig.device->advance(50);
    // A copy, because the restart below has to be compared with the values from before it.
    const state::SurvivesRestart kept = rig.app->herstart();
    EXPECT_EQ(kept.error, 1);
    EXPECT_EQ(kept.serverurl, rig.app->inst().serverurl2);
    EXPECT_EQ(kept.catnaam,
              (std::array<std::string, 4>{"Algemeen", "Sport", "Ontspanning", "Laatste nieuws"}));
    EXPECT_EQ(kept.catURL[1], feedUrl("Sport"));
    rig.app->TotaalVervers();
    EXPECT_EQ(rig.app->herstart(), kept);
    // One request came from the switch after the failure and one from TotaalVervers, which went
    // straight to the fallback server.
    EXPECT_EQ(rig.device->net().requestsTo("http://127.0.0.1:8471/testXML/").size(), 2U);
    EXPECT_EQ(rig.app->dezeStart().proxyurl, "http://127.0.0.1:8471/xml_proxy.php?url=");
}

// Everything else starts from nothing: navigation, the chosen category, the applied edition, the
// report moments.
TEST(Restart, EverythingElseStartsAfresh) {
    AppRig rig;
    routeEdition(rig, EditionFixture{});
    rig.start();
    rig.device->advance(4000);
    auto& app = *rig.app;
    app.naarCat();
    tapCentre(*rig.device, *app.run().categorie.keuzeRijen()[1].node);
    rig.device->advance(1500);
    // Makes sure that navigation and edition have left their starting values. Without this,
    // finding those values after the restart would prove nothing.
    ASSERT_EQ(app.nav().huidigCat, 1);
    ASSERT_FALSE(app.editie().TWIURL.empty());
    const state::SurvivesRestart kept = app.herstart();
    // Moves the clock on, so that appOpen2 can equal the current time only if the restart has set
    // it anew.
    rig.device->advance(10'000);
    app.TotaalVervers();
    EXPECT_EQ(app.herstart(), kept);
    EXPECT_EQ(app.nav(), state::Navigatie{});
    EXPECT_TRUE(app.editie().TWIURL.empty());  // until the edition file is read again
    EXPECT_EQ(app.editie().categorieNaamArray, app.inst().categorieNaamArray);
    EXPECT_DOUBLE_EQ(app.tijden().appOpen2, rig.device->stage().now());
    EXPECT_FALSE(app.lader().gestart);
}

TEST(LoadingIndicator, OneIndicatorPlacedTopOrBottomAndAboveEverything) {
    AppRig rig(onScreen(480, 800));
    rig.start();
    auto& app = *rig.app;
    auto spinner = app.run().laadding;
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(app.lader().ladernu);
    EXPECT_EQ(app.root().children().back(), spinner);
    EXPECT_EQ(spinner->y(), 15);
    EXPECT_EQ(spinner->x(), 305);
    EXPECT_EQ(spinner->scaleX(), 0.25);

    // Covers the indicator, so that the next call has to bring it to the front again.
    auto cover = stage::Node::make("erboven");
    app.root().addChild(cover);
    app.loader().plaatsLader(false);
    app.loader().startlader();  // again, now at the bottom, and on top of the new child
    EXPECT_EQ(app.root().children().back(), spinner);
    // The same 15 units as at the top, now measured from the lower edge: 533.33 - 15 = 518.33.
    EXPECT_NEAR(spinner->y(), app.canvas().schermhoog - 15, 1e-9);
    int count = 0;
    for (const auto& c : app.root().children()) count += c == spinner;
    // Calling startlader while the indicator is shown moves it and does not add a second one.
    EXPECT_EQ(count, 1);
    app.loader().stoplader();
    EXPECT_FALSE(app.lader().ladernu);
    EXPECT_EQ(spinner->parent(), nullptr);
    app.loader().plaatsLader(true);
    app.loader().stoplader();  // nothing shown: only the flag is reset
    EXPECT_FALSE(app.lader().laderboven);
}

}  // namespace
