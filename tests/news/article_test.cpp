/*
 * Drives the whole app on a simulated device through opening, paging and closing an article, and
 * checks the navigation state, the web view and the position of the stage nodes. ArticleRig starts
 * the app and turns row and button names into taps. The tests move the simulated clock by hand,
 * because the slides take time and input in the first second of an article is ignored.
 */
#include <gtest/gtest.h>

#include "news/article_view.h"
#include "news/front_page.h"
#include "news/scroll_list.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// The front page built from feeds of 25 items, ready for taps.
struct ArticleRig {
    // Routes go in before start so that the requests made by the starting app find their answers.
    // The 4000 ms let the feeds arrive and the rows be built, which tapRow needs.
    ArticleRig() {
        routeEdition(rig, EditionFixture{}, 25);
        rig.start();
        rig.device->advance(4000);
    }
    shell::appbasis& app() { return *rig.app; }
    sim::SimWebView& view() { return *rig.device->webViews()[0]; }
    void press(stage::Node& n) { tapCentre(*rig.device, n); }
    void tapRow(std::size_t i) { press(*app().run().voorpagina.rows()[i].node); }
    void button(const char* name) { press(*app().run().display.itemnav->child(name)); }
    void topButton(const char* name) { press(*app().run().display.bovenbalk->child(name)); }
    // Opens row i and waits until the article is in place.
    void open(std::size_t i) {
        tapRow(i);
        rig.device->advance(1200);
    }
    AppRig rig;
};

TEST(Article, TapSlidesTheArticleInAndShowsItsPage) {
    ArticleRig a;
    auto& app = a.app();
    a.rig.device->advance(10);
    a.tapRow(1);
    EXPECT_TRUE(app.nav().berichtbezig);
    EXPECT_TRUE(a.view().attached());  // rendering off-screen
    EXPECT_EQ(a.view().rect().x, news::ArticleView::kOffscreenX);
    // Row indexes count from 0 and the fixture's titles from 1, so row 1 is Algemeen 2.
    EXPECT_NE(a.view().html().find("Algemeen 2"), std::string::npos);
    a.rig.device->advance(1200);
    EXPECT_EQ(app.nav().scherm, state::Scherm::artikelVoorpagina);
    EXPECT_FALSE(app.nav().berichtbezig);
    EXPECT_TRUE(a.view().attached());
    EXPECT_EQ(a.view().rect().x, 0);
    EXPECT_NEAR(a.view().rect().y, 99.975, 1e-9);
    EXPECT_EQ(app.run().display.itemnav->x(), 0);
    EXPECT_EQ(app.run().artikel.bericht().x(), 0);
    EXPECT_FALSE(app.run().display.scrolllijst->child("voorpagina_mc")->visible());
    EXPECT_EQ(app.run().artikel.lijstnummer(), 1);
    EXPECT_EQ(app.run().artikel.index(), 1);
}

TEST(Article, BackPreviousAndNextInTheFirstSecondDoNothing) {
    ArticleRig a;
    a.tapRow(1);
    // The presses below come 500 ms after the tap. The further 700 ms bring the clock to 1200,
    // when the article is in place, so a press that was merely delayed would still show in the
    // index or the menu.
    a.rig.device->advance(500);
    a.rig.device->key(platform::SystemKey::Back);
    a.button("vorigItem_btn");
    a.button("volgendItem_btn");
    a.topButton("voorpagina_btn");
    a.topButton("menu_btn");
    a.rig.device->advance(700);
    EXPECT_EQ(a.app().nav().scherm, state::Scherm::artikelVoorpagina);
    EXPECT_EQ(a.app().run().artikel.index(), 1);
    EXPECT_FALSE(a.app().nav().menuNeer);
}

TEST(Article, PreviousAndNextPageThroughTheWholeBlockList) {
    ArticleRig a;
    auto& art = a.app().run().artikel;
    a.open(0);
    a.button("volgendItem_btn");  // at 0: nothing
    a.rig.device->advance(1500);
    EXPECT_EQ(art.index(), 0);
    // vorigItem raises the index and volgendItem lowers it: from 0 this press leads to 1.
    a.button("vorigItem_btn");
    EXPECT_TRUE(a.app().nav().berichtbezig);
    a.rig.device->advance(1500);
    EXPECT_EQ(art.index(), 1);
    EXPECT_NE(a.view().html().find("Algemeen 2"), std::string::npos);
    EXPECT_FALSE(a.app().nav().berichtbezig);
    EXPECT_EQ(art.bericht().x(), 0);
    // The block holds 20 items after conversion: previous at 19 stays at 19.
    art.setHerkomst(1, 19);
    a.button("vorigItem_btn");
    a.rig.device->advance(1500);
    EXPECT_EQ(art.index(), 19);
    // The slider list holds more, but previous stops at 20.
    auto longer = a.app().lijsten()[5];
    // A copy of the list is grown to 30 entries and put in as the slider list, so that the stop at
    // 20 cannot come from the end of the list.
    longer.resize(30);
    as<news::FrontPageHost>(a.app()).vulLijst(news::kSliderList, longer);
    art.setHerkomst(5, 20);
    a.button("vorigItem_btn");
    a.rig.device->advance(1500);
    EXPECT_EQ(art.index(), 20);
}

TEST(Article, BackAfterFollowingALinkReloadsTheArticleASecondBackClosesIt) {
    ArticleRig a;
    auto& app = a.app();
    const double listY = app.run().display.scrolllijst->y();
    a.open(2);
    a.view().navigate("http://127.0.0.1:8470/artikel.php?id=9");
    // Following a link lifts the level to 1. Back at level 1 loads the article again and returns
    // to 0; Back at 0 closes it.
    EXPECT_EQ(app.nav().berichtniveau, 1);
    a.rig.device->key(platform::SystemKey::Back);
    a.rig.device->advance(1500);
    EXPECT_EQ(app.nav().scherm, state::Scherm::artikelVoorpagina);
    EXPECT_EQ(app.nav().berichtniveau, 0);
    EXPECT_NE(a.view().html().find("Algemeen 3"), std::string::npos);
    a.rig.device->key(platform::SystemKey::Back);
    a.rig.device->advance(500);
    EXPECT_EQ(app.nav().scherm, state::Scherm::voorpagina);
    EXPECT_FALSE(a.view().attached());
    EXPECT_EQ(a.view().html(), "");
    // The button bar and the article are parked at x 320 again; both stand at 0 while an article
    // is open.
    EXPECT_EQ(app.run().display.itemnav->x(), 320);
    EXPECT_EQ(app.run().artikel.bericht().x(), 320);
    EXPECT_TRUE(app.run().display.scrolllijst->child("voorpagina_mc")->visible());
    EXPECT_DOUBLE_EQ(app.run().display.scrolllijst->y(), listY);
}

TEST(Article, TheArticleBackButtonClosesItToWhereTheListWas) {
    ArticleRig a;
    auto& app = a.app();
    app.run().display.scrolllijst->setY(-150);
    a.open(0);
    a.button("terug_btn");
    a.rig.device->advance(500);
    EXPECT_EQ(app.nav().scherm, state::Scherm::voorpagina);
    EXPECT_DOUBLE_EQ(app.run().display.scrolllijst->y(), -150);
    // Alklik goes true with a tap on a row and has to be false again once the article is closed.
    EXPECT_FALSE(app.nav().Alklik);
    a.tapRow(1);  // taps are taken again
    EXPECT_TRUE(app.nav().Alklik);
}

}  // namespace
