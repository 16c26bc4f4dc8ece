#include <gtest/gtest.h>

#include "news/front_page.h"
#include "news/slider.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/redraw_check.h"

namespace {

using namespace testing_support;

// The window redraws only what changed; frame by frame that must never differ from drawing the
// whole screen: through the start, the thumbnails, the splash going, the slider's bar and a slide,
// and a drag of the list.
TEST(FrontPageRedraw, RedrawingOnlyTheDamageMatchesFullDrawingsFrameByFrame) {
    AppRig rig;
    EditionFixture ed;
    routeEdition(rig, ed);
    rig.start();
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

// With nothing moving, no frame runs and nothing is redrawn.
TEST(FrontPageRedraw, NothingIsRedrawnWhileNothingMoves) {
    AppRig rig;
    EditionFixture ed;
    routeEdition(rig, ed);
    rig.start();
    rig.device->advance(8000);
    ASSERT_TRUE(rig.app->run().voorpagina.compleet());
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
