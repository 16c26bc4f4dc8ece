#include <gtest/gtest.h>

#include "news/category_window.h"
#include "news/load_state.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;

std::string shownText(const stage::Node::Ptr& message) {
    auto t = message ? message->childAs<stage::TextField>("tekst_txt") : nullptr;
    return t ? t->text() : "";
}

// The ring of the indicator lies wholly inside the canvas.
void expectRingInside(shell::appbasis& app) {
    auto ring = app.laadding();
    ASSERT_TRUE(ring && ring->parent());
    const auto b = ring->boundsInParent();
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.right(), 320);
    EXPECT_LE(b.bottom(), app.canvas().schermhoog);
}

// The moments at which `url` was asked for.
std::vector<double> askedAt(sim::SimDevice& device, const std::string& url) {
    std::vector<double> at;
    for (const auto& r : device.net().requestsTo(url)) at.push_back(r.atMs);
    return at;
}

struct CategoryRig {
    explicit CategoryRig(sim::SimOptions screen = {}, sim::Reply sport = sim::Reply::ioError()) : rig(screen) {
        routeEdition(rig, EditionFixture{}, 5);
        rig.startOnFrontPage();
        rig.device->net().route(feedUrl("Sport"), std::move(sport));
        before = rig.device->net().requestsTo(feedUrl("Sport")).size();
        app().naarCat();
        tapCentre(*rig.device, *app().categorie().keuzeRijen()[1].node);
    }
    shell::appbasis& app() { return *rig.app; }
    [[nodiscard]] const news::LoadState& state() { return app().categorie().laadstaat(); }
    // The window's own asks, without the front page's.
    [[nodiscard]] std::vector<double> asks() {
        auto at = askedAt(*rig.device, feedUrl("Sport"));
        at.erase(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(before));
        return at;
    }
    AppRig rig;
    std::size_t before = 0;
};

TEST(LoadFailure, PausesGrowFromTwoSecondsToAMinute) {
    const std::pair<int, double> cases[] = {{1, 2000},  {2, 4000},  {3, 8000},  {4, 16000},
                                            {5, 32000}, {6, 60000}, {7, 60000}, {40, 60000}};
    for (auto [n, ms] : cases) EXPECT_EQ(news::LoadState::pauseMs(n), ms) << n;
}

class CategoryFailure : public ::testing::TestWithParam<sim::SimOptions> {};

TEST_P(CategoryFailure, RingInsideThenMessageWithOpnieuwInTheWindowsOwnArea) {
    CategoryRig c(GetParam());
    EXPECT_TRUE(c.app().lader().ladernu);
    expectRingInside(c.app());
    c.rig.device->advance(1000);
    ASSERT_TRUE(c.state().hasFailed());
    EXPECT_FALSE(c.app().lader().ladernu);
    const auto message = c.state().bericht();
    EXPECT_EQ(shownText(message), "Deze categorie kan nu niet worden geladen.");
    EXPECT_EQ(message->parent(), c.app().scrolllijstNode()->child("categorie_mc").get());
    // Below the top bar and the window's header, inside the screen.
    const auto button = message->child("opnieuw_btn");
    ASSERT_TRUE(button);
    const auto top = c.app().root().globalToLocal(button->localToGlobal({0, 0}));
    EXPECT_GT(top.y, 66.67 + 20);
    EXPECT_LT(top.y + 40, c.app().canvas().schermhoog);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::categorie);
}

INSTANTIATE_TEST_SUITE_P(Screens, CategoryFailure,
                         ::testing::Values(sim::SimOptions{320, 480}, sim::SimOptions{480, 800},
                                           sim::SimOptions{640, 960}));

TEST(CategoryFailureTries, AgainAfterTwoFourAndEightSecondsThenFillsWhenTheServerAnswers) {
    CategoryRig c;
    const std::string url = feedUrl("Sport");
    c.rig.device->advance(15'000);
    const auto at = c.asks();
    ASSERT_EQ(at.size(), 4U);
    // Each failing reply comes 10 ms after its request.
    EXPECT_DOUBLE_EQ(at[1] - at[0], 2010);
    EXPECT_DOUBLE_EQ(at[2] - at[1], 4010);
    EXPECT_DOUBLE_EQ(at[3] - at[2], 8010);
    c.rig.device->net().route(url, sim::Reply::ok(rssXml(rssItems(4, "Sport"))));
    c.rig.device->advance(16'100);
    EXPECT_FALSE(c.state().hasFailed());
    EXPECT_EQ(c.app().categorie().rijen().size(), 4U);
    EXPECT_FALSE(c.app().lader().ladernu);
    // Filled: no more tries.
    c.rig.device->advance(120'000);
    EXPECT_EQ(c.asks().size(), 5U);
}

TEST(CategoryFailureTries, OpnieuwAsksAtOnceAndTheViewIsReportedOnce) {
    CategoryRig c;
    c.rig.device->advance(1000);
    const std::string url = feedUrl("Sport");
    c.rig.device->net().route(url, sim::Reply::ok(rssXml(rssItems(3, "Sport"))));
    tapCentre(*c.rig.device, *c.state().bericht()->child("opnieuw_btn"));
    c.rig.device->advance(100);
    EXPECT_EQ(c.asks().size(), 2U);
    EXPECT_EQ(c.app().categorie().rijen().size(), 3U);
    std::size_t reports = 0;
    for (const auto& r : c.rig.device->net().requestsTo(std::string(kBase) + "app_bi.php"))
        reports += r.body.find("sendRequest=categorie") != std::string::npos;
    EXPECT_EQ(reports, 1U);
}

TEST(CategoryFailureTries, BackKeyAndTopBarWorkWhileLoadingAndAfterFailing) {
    {
        CategoryRig loading({}, sim::Reply::never());
        loading.rig.device->advance(1000);
        EXPECT_TRUE(loading.app().lader().ladernu);
        EXPECT_TRUE(loading.rig.device->key(platform::SystemKey::Back));
        EXPECT_EQ(loading.app().nav().scherm, state::Scherm::catKeus);
        EXPECT_FALSE(loading.app().lader().ladernu);
    }
    CategoryRig c;
    c.rig.device->advance(1000);
    EXPECT_TRUE(c.rig.device->key(platform::SystemKey::Back));
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::catKeus);
    // Away from the window, nothing is asked again.
    const auto asked = c.asks().size();
    c.rig.device->advance(130'000);
    EXPECT_EQ(c.asks().size(), asked);
    tapCentre(*c.rig.device, *c.app().categorie().keuzeRijen()[1].node);
    c.rig.device->advance(1000);
    tapCentre(*c.rig.device, *c.app().bovenbalkNode()->child("voorpagina_btn"));
    c.rig.device->advance(1000);
    EXPECT_EQ(c.app().nav().scherm, state::Scherm::voorpagina);
    EXPECT_FALSE(c.app().lader().ladernu);
}

}  // namespace
