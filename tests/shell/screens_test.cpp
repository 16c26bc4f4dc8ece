#include <gtest/gtest.h>

#include "platform/form_codec.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

// The app on its front page, the network as the test routes it.
struct FrontRig {
    FrontRig() {
        routeEdition(rig, EditionFixture{});
        rig.start();
        rig.device->advance(3000);
    }
    void tapUnits(double x, double y) {
        const double v = rig.app->verhouding;
        rig.device->press(x * v, y * v);
        rig.device->release(x * v, y * v);
    }
    void tapCentreOf(const char* name) {
        auto n = rig.app->sluitenDialog()->child(name);
        const auto p = n->localToGlobal({n->localBounds().width / 2, n->localBounds().height / 2});
        rig.device->press(p.x, p.y);
        rig.device->release(p.x, p.y);
    }
    AppRig rig;
};

TEST(ExitDialog, BackOpensItAndBackAgainClosesIt) {
    FrontRig f;
    auto& app = *f.rig.app;
    ASSERT_TRUE(app.gestart);
    EXPECT_TRUE(f.rig.device->key(platform::SystemKey::Back));
    EXPECT_EQ(app.scherm, 13);
    ASSERT_TRUE(app.sluitenDialog());
    EXPECT_EQ(app.sluitenDialog()->parent(), &app.root());
    const auto b = app.sluitenDialog()->boundsInParent();
    EXPECT_NEAR(b.x + b.width / 2, 160 + 1, 1.5);  // centred (its shadow reaches 2 units further)
    f.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(app.scherm, 0);
    EXPECT_EQ(app.sluitenDialog(), nullptr);
    EXPECT_EQ(f.rig.device->exitedAt(), std::nullopt);
}

TEST(ExitDialog, NoClosesItAndKeepsTheScreen) {
    FrontRig f;
    f.rig.device->key(platform::SystemKey::Back);
    f.tapCentreOf("nee_btn");
    EXPECT_EQ(f.rig.app->scherm, 0);
    EXPECT_EQ(f.rig.app->sluitenDialog(), nullptr);
}

TEST(ExitDialog, YesEndsTheAppWithinTwoSecondsWithoutANetwork) {
    FrontRig f;
    auto& net = f.rig.device->net();
    net.route(std::string(kBase) + "app_bi.php", sim::Reply::never());
    f.rig.device->advance(61'000);  // a minute in the app
    f.rig.device->key(platform::SystemKey::Back);
    const double at = f.rig.device->stage().now();
    f.tapCentreOf("ja_btn");
    const auto reports = net.requestsTo(std::string(kBase) + "app_bi.php");
    ASSERT_EQ(reports.size(), 1U);
    const auto fields = platform::decodeForm(reports[0].body);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"sendRequest", "sluiten2"},      {"uitgave", "13"}, {"platform", "and"}, {"medium", "SP"},
        {"AppGUID", *f.rig.app->AppGUID}, {"tijd", "64"}};
    EXPECT_EQ(fields, expected);
    EXPECT_TRUE(f.rig.app->ladernu);
    f.rig.device->advance(1999);
    EXPECT_EQ(f.rig.device->exitedAt(), std::nullopt);
    f.rig.device->advance(1);
    ASSERT_TRUE(f.rig.device->exitedAt());
    EXPECT_DOUBLE_EQ(*f.rig.device->exitedAt() - at, 2000);
}

TEST(ExitDialog, YesEndsTheAppOnTheAnswerWhenItComesFirst) {
    FrontRig f;
    f.rig.device->net().route(std::string(kBase) + "app_bi.php", sim::Reply::ok("ok=1", 120));
    f.rig.device->key(platform::SystemKey::Back);
    const double at = f.rig.device->stage().now();
    f.tapCentreOf("ja_btn");
    f.rig.device->advance(500);
    ASSERT_TRUE(f.rig.device->exitedAt());
    EXPECT_DOUBLE_EQ(*f.rig.device->exitedAt() - at, 120);
}

TEST(BackKey, ClearsTheTapLockAndIsTakenEvenWhileAnArticleOpens) {
    FrontRig f;
    auto& app = *f.rig.app;
    app.Alklik = true;
    app.berichtbezig = true;
    EXPECT_TRUE(f.rig.device->key(platform::SystemKey::Back));
    EXPECT_FALSE(app.Alklik);
    EXPECT_EQ(app.scherm, 0);  // nothing else while the article opens
    EXPECT_TRUE(f.rig.device->key(platform::SystemKey::Menu));
    EXPECT_TRUE(f.rig.device->key(platform::SystemKey::Search));
}

}  // namespace
