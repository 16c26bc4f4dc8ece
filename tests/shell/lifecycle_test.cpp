/*
 * Checks what the app does when time passes: a new day restarts it, a long absence rebuilds the
 * front page behind a cover, and leaving the foreground sends a report and stops the list from
 * scrolling. LifeRig starts the app at a fixed moment, and the tests then move the simulated clock
 * and the foreground state. Whether a restart or a rebuild took place is read from the number of
 * edition and feed requests, together with the app's own state.
 */
#include <gtest/gtest.h>

#include "news/front_page.h"
#include "platform/form_codec.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// Started on Thursday 12 June 2014 at 10:00 with the front page built.
struct LifeRig {
    LifeRig() : rig(opts()) {
        routeEdition(rig, EditionFixture{});
        rig.startOnFrontPage();
    }
    static sim::SimOptions opts() {
        sim::SimOptions o;
        o.start = {2014, 6, 12, 10, 0, 0, 0};
        return o;
    }
    // Counts run from the launch, so the start itself accounts for the first request.
    std::size_t feedRequests() { return rig.device->net().requestsTo(feedUrl("Algemeen")).size(); }
    std::size_t editionRequests() {
        return rig.device->net().requestsTo(std::string(kBase) + "testXML/").size();
    }
    // Leaves the app in the background, so a test can still change the date before it returns.
    void away(double ms) {
        rig.device->setActive(false);
        rig.device->advance(ms);
    }
    AppRig rig;
};

TEST(Lifecycle, ReturningTheNextDayRestartsTheApp) {
    LifeRig l;
    l.away(1000);
    l.rig.device->setLocalNow({2014, 6, 13, 8, 0, 0, 0});
    l.rig.device->setActive(true);
    EXPECT_FALSE(l.rig.app->lader().gestart);
    ASSERT_TRUE(l.rig.app->run().startlogo);
    EXPECT_EQ(l.rig.app->run().startlogo->parent(), &l.rig.app->root());
    EXPECT_EQ(l.editionRequests(), 2U);
    EXPECT_EQ(l.rig.app->editie().SVDDvandaag, "2014-6-13");
}

struct StaleCase {
    double awayMinutes;
    bool rebuilt;
};
class Staleness : public ::testing::TestWithParam<StaleCase> {};
TEST_P(Staleness, AFrontPageOlderThanTheThresholdIsRebuiltBehindTheCover) {
    LifeRig l;
    l.away(GetParam().awayMinutes * 60'000);
    l.rig.device->setActive(true);
    EXPECT_EQ((l.rig.app->run().vvscherm != nullptr), GetParam().rebuilt);
    EXPECT_EQ(l.feedRequests(), GetParam().rebuilt ? 2U : 1U);
    l.rig.device->advance(3000);
    EXPECT_FALSE((l.rig.app->run().vvscherm != nullptr));  // the cover goes when the fourth block is built
    // Four blocks of three rows, whether they were rebuilt or left alone.
    EXPECT_EQ(l.rig.app->run().voorpagina.rows().size(), 12U);
    EXPECT_EQ(l.editionRequests(), 1U);
}
// Seventy minutes is past the threshold; sixty, even with the seconds of the start added, is not.
INSTANTIATE_TEST_SUITE_P(Away, Staleness, ::testing::Values(StaleCase{70, true}, StaleCase{60, false}));

TEST(Lifecycle, AMonthLaterOnTheSameDayOnlyRebuildsTheFrontPage) {
    LifeRig l;
    l.away(1000);
    l.rig.device->setLocalNow({2014, 7, 12, 10, 0, 0, 0});
    // With the 1 s before it this makes a little over 68 minutes, enough for a rebuild. The day
    // number is 12 in both months, and no restart is expected.
    l.rig.device->advance(4'100'000);
    l.rig.device->setActive(true);
    EXPECT_TRUE(l.rig.app->lader().gestart);
    EXPECT_EQ(l.editionRequests(), 1U);
    EXPECT_TRUE((l.rig.app->run().vvscherm != nullptr));
}

TEST(Lifecycle, MenuAfterMidnightRestartsCategoriesAfterSeventyMinutesDoNotRebuild) {
    {
        // Midnight passes with the app in the foreground, so the call for the menu has to notice
        // the new day itself: it restarts the app and menuNeer stays false.
        LifeRig l;
        l.rig.device->setLocalNow({2014, 6, 13, 0, 5, 0, 0});
        l.rig.app->naarMenu();
        EXPECT_FALSE(l.rig.app->lader().gestart);
        EXPECT_FALSE(l.rig.app->nav().menuNeer);
        EXPECT_EQ(l.editionRequests(), 2U);
    }
    LifeRig l;
    // The same seventy minutes rebuild the page on a return to the foreground, but not on the way
    // to the categories.
    l.rig.device->advance(70 * 60'000);
    l.rig.app->naarCat();
    EXPECT_EQ(l.rig.app->nav().scherm, state::Scherm::catKeus);
    EXPECT_FALSE((l.rig.app->run().vvscherm != nullptr));
    EXPECT_EQ(l.feedRequests(), 1U);
}

TEST(Lifecycle, LeavingTheForegroundReportsTheTimeAndDisarmsTheList) {
    LifeRig l;
    auto& net = l.rig.device->net();
    // These 6.5 s and the 4 s the start took make the 10.5 s reported below.
    l.rig.device->advance(6'500);
    l.rig.device->setActive(false);
    const auto reports = net.requestsTo(std::string(kBase) + "app_bi.php");
    ASSERT_EQ(reports.size(), 1U);
    const auto fields = platform::decodeForm(reports[0].body);
    EXPECT_EQ(fields.front().second, "sluiten");
    EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>{"tijd", "11"}));  // 10.5 s rounds up
    // With the list disarmed a drag moves nothing.
    const double y = l.rig.app->run().display.scrolllijst->y();
    // Turns stage units into device pixels, so the drag covers 100 stage units upwards whatever
    // the screen size.
    const double v = l.rig.app->canvas().verhouding;
    l.rig.device->press(160 * v, 400 * v);
    l.rig.device->advance(20);
    l.rig.device->move(160 * v, 300 * v);
    l.rig.device->advance(40);
    l.rig.device->release(160 * v, 300 * v);
    EXPECT_EQ(l.rig.app->run().display.scrolllijst->y(), y);
    l.rig.device->setActive(true);
    l.rig.device->press(160 * v, 400 * v);
    l.rig.device->advance(20);
    l.rig.device->move(160 * v, 300 * v);
    l.rig.device->advance(40);
    EXPECT_NE(l.rig.app->run().display.scrolllijst->y(), y);
}

TEST(Lifecycle, APullReloadsTheFrontPageUnlessSomethingIsLoading) {
    LifeRig l;
    // Block 2 hangs; all four lists are asked for as the reload begins.
    l.rig.device->net().route(feedUrl("Sport"), sim::Reply::never());
    as<news::ScrollListHost>(*l.rig.app).verversnu();
    EXPECT_TRUE((l.rig.app->run().vvscherm != nullptr));
    EXPECT_EQ(l.feedRequests(), 2U);
    l.rig.device->advance(100);
    ASSERT_TRUE(l.rig.app->lader().ladernu);
    // Sport is still pending, so this second call must be ignored and the count stays at 2.
    as<news::ScrollListHost>(*l.rig.app).verversnu();
    EXPECT_EQ(l.feedRequests(), 2U);
}

}  // namespace
