#include <gtest/gtest.h>

#include <cmath>

#include "news/front_page.h"
#include "news/slider.h"
#include "state/layout.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/redraw_check.h"

namespace {

using namespace testing_support;

// The app started on the edition fixture.
class FrontPageRedraw : public ::testing::Test {
  protected:
    AppRig rig;
    EditionFixture ed;

    void SetUp() override {
        routeEdition(rig, ed);
        rig.start();
    }
    void toCompleteFrontPage() {
        rig.device->advance(8000);
        ASSERT_TRUE(rig.app->run().voorpagina.compleet());
    }
};

// The window redraws only what changed; frame by frame that must never differ from drawing the
// whole screen: through the start, the thumbnails, the splash going, the slider's bar and a slide,
// and a drag of the list.
TEST_F(FrontPageRedraw, RedrawingOnlyTheDamageMatchesFullDrawingsFrameByFrame) {
    PartialWindow window(rig.device->stage());
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) {
            rig.device->advance(1000.0 / 60.0);
            window.redraw();
            ASSERT_EQ(window.changedOutsideDamage(), 0) << "at " << rig.device->stage().now() << " ms";
        }
    };
    frames(60 * 8);
    EXPECT_TRUE(rig.app->run().voorpagina.compleet());
    EXPECT_EQ(window.differenceFromFull(), "");
    const double v = rig.app->canvas().verhouding;
    rig.device->press(160 * v, 400 * v);
    for (int i = 1; i <= 10; ++i) {
        rig.device->move(160 * v, (400 - 20 * i) * v);
        frames(1);
    }
    rig.device->release(160 * v, 200 * v);
    frames(90);
    EXPECT_EQ(window.differenceFromFull(), "");
}

// The list scrolls under the top bar, which covers it: a drag redraws the list's part of the
// screen, never the bar.
TEST_F(FrontPageRedraw, ADragOfTheListLeavesTheTopBarAlone) {
    toCompleteFrontPage();
    rig.app->run().voorpagina.slider().pauzeF();
    PartialWindow window(rig.device->stage());
    const double v = rig.app->canvas().verhouding;
    const double barBottom = state::kTopBarHeight * v;
    int redrawn = 0;
    auto frame = [&] {
        rig.device->advance(1000.0 / 60.0);
        for (const auto& r : window.redraw()) {
            ++redrawn;
            EXPECT_GE(r.y, std::floor(barBottom) - 2) << "at " << rig.device->stage().now() << " ms";
        }
        ASSERT_EQ(window.changedOutsideDamage(), 0);
    };
    rig.device->press(160 * v, 400 * v);
    for (int i = 1; i <= 10; ++i) {
        rig.device->move(160 * v, (400 - 20 * i) * v);
        frame();
    }
    rig.device->release(160 * v, 200 * v);
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_GT(redrawn, 10);
    EXPECT_EQ(window.differenceFromFull(), "");
}

// With nothing moving, no frame runs and nothing is redrawn.
TEST_F(FrontPageRedraw, NothingIsRedrawnWhileNothingMoves) {
    toCompleteFrontPage();
    auto& sched = rig.device->stage().scheduler();
    // The slider's bar grows while the slider plays; paused, everything rests.
    (void)rig.device->stage().takeDamage();
    rig.device->advance(1000);
    EXPECT_FALSE(rig.device->stage().takeDamage().empty());
    rig.app->run().voorpagina.slider().pauzeF();
    rig.device->advance(1000);
    (void)rig.device->stage().takeDamage();
    EXPECT_FALSE(sched.framesWanted());
    rig.device->advance(5000);
    EXPECT_TRUE(rig.device->stage().takeDamage().empty());
}

}  // namespace
