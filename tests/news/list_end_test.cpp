/*
 * Starts the whole app at three screen sizes, opens one of three lists, flicks it to its end and
 * measures where the lowest visible child lands. The measuring is done in screen pixels, while the
 * app lays out in units, so the canvas ratio converts between them. The order matters: the edition
 * is routed before the start, and the pane is filled before the scrolling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "news/category_window.h"
#include "state/layout.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

enum class Screen { FrontPage, Category, Offers };

// The top and bottom in screen pixels of the lowest visible child of a pane: its last row or banner.
struct Extent {
    double top = 0;
    // Minus infinity lets the first visible child win whatever its position. A pane without such a
    // child keeps it, and the comparison with the screen height then fails.
    double bottom = -std::numeric_limits<double>::infinity();
};
Extent lowestChild(const stage::Node& pane) {
    Extent e;
    for (const auto& c : pane.children()) {
        if (!c->visible()) continue;
        const stage::Rect b = c->boundsInParent();
        if (b.empty()) continue;
        const double top = pane.localToGlobal({b.x, b.y}).y;
        const double bottom = pane.localToGlobal({b.x, b.bottom()}).y;
        if (bottom > e.bottom) e = {top, bottom};
    }
    return e;
}

// Flicks upwards as a reader would until the list no longer moves.
void scrollToEnd(AppRig& rig) {
    auto& d = *rig.device;
    const double v = rig.app->canvas().verhouding;
    // NaN differs from every number, so the first flick is made even if the list is already at its
    // end.
    double before = std::numeric_limits<double>::quiet_NaN();
    for (int flick = 0; flick < 40 && rig.app->run().display.scrolllijst->y() != before; ++flick) {
        before = rig.app->run().display.scrolllijst->y();
        // The finger goes from 400 to 100 units in ten steps of 30, 16 ms apart, and lifts while
        // still moving, so the list glides on.
        d.press(160 * v, 400 * v);
        for (int step = 1; step <= 10; ++step) {
            d.advance(16);
            d.move(160 * v, (400 - 30 * step) * v);
        }
        d.release(160 * v, 100 * v);
        // The glide and any settling must be over before y is compared, or a list still in motion
        // would pass for one with further to go.
        d.advance(1600);
    }
}

struct Case {
    int widthPx;
    int heightPx;
    Screen screen;
};

std::string describe(const Case& c) {
    // Indexed by the enum's value, so the names must stay in the order of Screen.
    const char* what[] = {"front page", "category window", "offers list"};
    return std::to_string(c.widthPx) + "x" + std::to_string(c.heightPx) + " " +
           what[static_cast<int>(c.screen)];
}

TEST(ListEnd, AtTheLowestRestTheLastRowOrBannerMeetsTheBottomOfTheScreen) {
    std::vector<Case> cases;
    for (const auto& [w, h] : {std::pair{320, 480}, std::pair{480, 800}, std::pair{640, 960}}) {
        for (const auto s : {Screen::FrontPage, Screen::Category, Screen::Offers}) cases.push_back({w, h, s});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c));
        sim::SimOptions o;
        o.widthPx = c.widthPx;
        o.heightPx = c.heightPx;
        AppRig rig(o);
        EditionFixture ed;
        ed.banners = 4;
        ed.offers = 8;
        routeEdition(rig, ed, 25);
        rig.start();
        rig.device->advance(4000);
        auto& app = *rig.app;
        const char* pane = "voorpagina_mc";
        if (c.screen == Screen::Category) {
            app.naarCat();
            tapCentre(*rig.device, *app.run().categorie.keuzeRijen()[1].node);  // Sport, with banners
            rig.device->advance(1500);
            pane = "categorie_mc";
            // A list without rows or banners could meet the bottom for the wrong reason, so the
            // contents are checked before the scrolling.
            ASSERT_EQ(app.run().categorie.rijen().size(), 20U);
            ASSERT_FALSE(app.run().categorie.bannerRijen().empty());
        } else if (c.screen == Screen::Offers) {
            app.naarAddF();
            rig.device->advance(1500);
            // The offers are shown in the same pane as the category rows.
            pane = "categorie_mc";
            ASSERT_EQ(app.run().categorie.aanbiedingen().size(), 8U);
        }
        scrollToEnd(rig);
        const Extent last = lowestChild(*app.run().display.scrolllijst->child(pane));
        EXPECT_NEAR(last.bottom, c.heightPx, 0.5);
        // Fully on screen: below the top bar.
        EXPECT_GE(last.top, state::kTopBarHeight * app.canvas().verhouding - 0.5);
    }
}

}  // namespace
