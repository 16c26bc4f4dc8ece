/*
 * Drives the app on a simulated device with taps and the Back key, then checks the navigation
 * state, the place of the top bar, the scroll list and the article's web view. Each test builds
 * its own rig, already on the front page, so no state carries over between tests. Flags such as
 * menuNeer change at the tap itself, while positions are read only after the simulated clock has
 * been advanced past the movement.
 */
#include <gtest/gtest.h>

#include "news/article_view.h"
#include "news/front_page.h"
#include "platform/form_codec.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// The edition's replies must be routed before the start, because the front page is filled from
// them. The helpers look up bar buttons, rows and the web view without a check, so a wrong name or
// index crashes the test instead of failing it.
struct NavRig {
    NavRig() {
        routeEdition(rig, EditionFixture{});
        rig.startOnFrontPage();
    }
    shell::appbasis& app() { return *rig.app; }
    sim::SimWebView& view() { return *rig.device->webViews()[0]; }
    void press(stage::Node& n) { tapCentre(*rig.device, n); }
    void top(const char* name) { press(*app().run().display.bovenbalk->child(name)); }
    void openRow(std::size_t i) {
        // Rows are tapped where they lie, so the list position at that moment counts. The 1200 ms
        // lets the article finish opening before the caller looks at it.
        press(*app().run().voorpagina.rows()[i].node);
        rig.device->advance(1200);
    }
    AppRig rig;
};

TEST(Menu, ButtonTwiceOpensAndClosesTheBar) {
    NavRig n;
    auto& app = n.app();
    n.top("menu_btn");
    EXPECT_TRUE(app.nav().menuNeer);
    n.rig.device->advance(1200);
    // Open, the bar has slid down until 66.67 units are left below its top: on a canvas 480 high,
    // y would be 413.33.
    EXPECT_NEAR(app.run().display.bovenbalk->y(), app.canvas().schermhoog - 66.67, 1e-9);
    EXPECT_EQ(app.run().display.bovenbalk->child("pijl_mc")->rotation(), 180);
    EXPECT_EQ(app.nav().interkeus, state::Gebaar::lijst);
    n.top("menu_btn");
    EXPECT_FALSE(app.nav().menuNeer);
    n.rig.device->advance(1200);
    EXPECT_EQ(app.run().display.bovenbalk->y(), 0);
    EXPECT_EQ(app.run().display.bovenbalk->child("pijl_mc")->rotation(), 0);
    EXPECT_EQ(app.nav().scherm, state::Scherm::voorpagina);
}

TEST(Menu, OverAnArticleHidesTheWebViewAndShowsItAgainOnClosing) {
    NavRig n;
    n.openRow(0);
    // Without this the next check would also pass if the article had never opened.
    ASSERT_TRUE(n.view().attached());
    n.top("menu_btn");
    EXPECT_FALSE(n.view().attached());
    n.rig.device->advance(1200);
    n.top("menu_btn");
    EXPECT_FALSE(n.view().attached());  // only when the bar is back at the top
    n.rig.device->advance(1200);
    EXPECT_TRUE(n.view().attached());
    EXPECT_EQ(n.app().nav().scherm, state::Scherm::artikelVoorpagina);
}

TEST(Menu, BackOnTheFrontPageClosesTheMenuInsteadOfAskingToLeave) {
    NavRig n;
    n.top("menu_btn");
    n.rig.device->advance(1200);
    // The same key on the front page with the menu closed asks whether to leave; sluiten staying
    // null shows that the question was not put.
    n.rig.device->key(platform::SystemKey::Back);
    EXPECT_FALSE(n.app().nav().menuNeer);
    EXPECT_EQ(n.app().nav().scherm, state::Scherm::voorpagina);
    EXPECT_EQ(n.app().run().sluiten, nullptr);
}

TEST(Navigation, FrontPageButtonWithTheMenuOpenOnlyClosesTheMenu) {
    NavRig n;
    n.top("menu_btn");
    n.rig.device->advance(1200);
    n.top("voorpagina_btn");
    n.rig.device->advance(1200);
    EXPECT_FALSE(n.app().nav().menuNeer);
    EXPECT_EQ(n.app().nav().scherm, state::Scherm::voorpagina);
    EXPECT_EQ(n.app().run().display.bovenbalk->y(), 0);
}

TEST(Navigation, FrontPageButtonFromAFrontPageArticleKeepsTheListPosition) {
    NavRig n;
    // Scrolled before the article opens, so that -120 can only be found again if the return leaves
    // the list alone.
    n.app().run().display.scrolllijst->setY(-120);
    n.openRow(1);
    n.top("voorpagina_btn");
    n.rig.device->advance(500);
    EXPECT_EQ(n.app().nav().scherm, state::Scherm::voorpagina);
    EXPECT_DOUBLE_EQ(n.app().run().display.scrolllijst->y(), -120);
    EXPECT_TRUE(n.app().nav().voorpaginaKnop);
    EXPECT_FALSE(n.view().attached());
}

TEST(Navigation, FrontPageButtonFromACategoryArticleShowsTheTop) {
    NavRig n;
    n.app().run().display.scrolllijst->setY(-120);
    n.openRow(1);
    // Only the screen state is changed; the article stays open. That state alone decides that the
    // list goes to its top, 66.67, just under the bar, instead of staying at -120.
    as<state::NavigatieOps>(n.app()).setScherm(
        state::Scherm::artikelCategorie);  // as if it came from a category list
    n.top("voorpagina_btn");
    n.rig.device->advance(500);
    EXPECT_EQ(n.app().nav().scherm, state::Scherm::voorpagina);
    EXPECT_NEAR(n.app().run().display.scrolllijst->y(), 66.67, 0.01);
    EXPECT_TRUE(n.app().run().display.scrolllijst->child("voorpagina_mc")->visible());
}

TEST(Navigation, OffersThenCategoriesThenFrontPage) {
    NavRig n;
    auto& app = n.app();
    auto& net = n.rig.device->net();
    n.top("add_btn");
    EXPECT_EQ(app.nav().scherm, state::Scherm::categorie);
    EXPECT_EQ(app.nav().sp, state::CatModus::add);
    EXPECT_TRUE(app.nav().adgeklikt);
    EXPECT_FALSE(app.run().display.scrolllijst->child("voorpagina_mc")->visible());
    EXPECT_TRUE(app.run().display.scrolllijst->child("categorie_mc")->visible());
    // Time spent on the offers: these 2600 ms come out as "3" in the report's tijd field.
    n.rig.device->advance(2600);
    n.top("categorie_btn");
    EXPECT_EQ(app.nav().scherm, state::Scherm::catKeus);
    EXPECT_TRUE(app.run().display.scrolllijst->child("catkeus_mc")->visible());
    EXPECT_FALSE(app.run().display.scrolllijst->child("categorie_mc")->visible());
    n.top("voorpagina_btn");
    EXPECT_EQ(app.nav().scherm, state::Scherm::voorpagina);
    EXPECT_TRUE(app.run().display.scrolllijst->child("voorpagina_mc")->visible());
    EXPECT_EQ(app.run().display.scrolllijst->child("catkeus_mc")->scaleY(), 0);
    // Counted after both moves, so a second report on going from the choice to the front page
    // would show up here too.
    const auto reports = net.requestsTo(std::string(kBase) + "app_bi.php");
    ASSERT_EQ(reports.size(), 1U);  // the offers' viewing time, once
    const auto fields = platform::decodeForm(reports[0].body);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"sendRequest", "aanbiedingen"}));
    EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>{"tijd", "3"}));
}

TEST(Navigation, BackOnTheChoiceReturnsToTheFrontPage) {
    NavRig n;
    n.top("categorie_btn");
    // Back has to be pressed on the choice: had the tap done nothing, the test would already be on
    // the front page it expects.
    ASSERT_EQ(n.app().nav().scherm, state::Scherm::catKeus);
    n.rig.device->key(platform::SystemKey::Back);
    n.rig.device->advance(500);
    EXPECT_EQ(n.app().nav().scherm, state::Scherm::voorpagina);
    EXPECT_TRUE(n.app().run().display.scrolllijst->child("voorpagina_mc")->visible());
}

}  // namespace
