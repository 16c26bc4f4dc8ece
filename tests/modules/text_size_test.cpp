#include <gtest/gtest.h>

#include "modules/text_size.h"
#include "stage/access.h"
#include "stage/text_field.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace testing_support;
using modules::ModuleSlot;
using state::Scherm;

// The front page built, then the menu's "Tekstgrootte" tile pressed.
struct TextSizeRig {
    TextSizeRig() {
        routeEdition(rig, EditionFixture{});
        rig.startOnFrontPage();
    }
    void open() { rig.openFromMenu("wlijst2.tekstgrootte", 600); }
    [[nodiscard]] modules::TextSize& screen() {
        return rig.module<modules::TextSize>(ModuleSlot::tekstgrootte);
    }
    void tapOption(int percent) {
        tapCentre(*rig.device, *screen().node()->child("optie" + std::to_string(percent)));
        rig.device->advance(100);
    }
    [[nodiscard]] std::vector<int> marked() {
        std::vector<int> out;
        for (const int p : modules::kTextSizes) {
            if (screen().node()->find("optie" + std::to_string(p) + ".gekozen")->visible()) out.push_back(p);
        }
        return out;
    }
    AppRig rig;
};

TEST(TextSize, TheMenuTileOpensTheFourSizesAndAChoiceReachesEveryPageAndTheStore) {
    TextSizeRig t;
    auto tile = t.rig.app->run().display.bovenbalk->find("wlijst2.tekstgrootte");
    ASSERT_TRUE(tile);
    EXPECT_EQ(stage::accessibleName(*tile), "Tekstgrootte");
    t.open();
    EXPECT_EQ(t.rig.app->nav().scherm, Scherm::tekstgrootte);
    EXPECT_EQ(t.screen().node()->x(), 0) << "slid in";
    EXPECT_EQ(t.marked(), std::vector<int>{100});
    auto preview = t.screen().node()->childAs<stage::TextField>("voorbeeld_txt");
    for (const int p : {170, 120, 140}) {
        t.tapOption(p);
        EXPECT_EQ(t.marked(), std::vector<int>{p});
        for (const int q : modules::kTextSizes) {
            EXPECT_EQ(t.screen().node()->child("optie" + std::to_string(q))->access().description,
                      q == p ? "gekozen" : "")
                << q;
        }
        EXPECT_DOUBLE_EQ(t.rig.device->pageTextScale(), p / 100.0);
        EXPECT_EQ(t.rig.device->memory().get("tekstgrootte"), std::to_string(p));
        EXPECT_DOUBLE_EQ(preview->style().size, modules::TextSize::kPreviewSize * p / 100.0);
        EXPECT_EQ(stage::accessibleName(*t.screen().node()->child("optie" + std::to_string(p))),
                  std::to_string(p) + " procent");
    }
    // Back: to the screen the menu lies over, the screen gone from the display.
    t.rig.device->key(platform::SystemKey::Back);
    EXPECT_EQ(t.rig.app->nav().scherm, Scherm::voorpagina);
    EXPECT_TRUE(t.rig.app->nav().menuNeer) << "the menu stays open behind it";
    t.rig.device->advance(600);
    EXPECT_EQ(t.screen().node()->parent(), nullptr);
}

// The next start gives every page the size kept; a value that is none of the four is the normal size.
TEST(TextSize, TheNextStartAppliesTheKeptSize) {
    const struct {
        const char* kept;
        double scale;
    } cases[] = {{"140", 1.4}, {"170", 1.7}, {"135", 1.0}, {"groot", 1.0}};
    for (const auto& c : cases) {
        TextSizeRig t;
        t.rig.device->memory().set("tekstgrootte", c.kept);
        t.rig.restartProcess();
        EXPECT_DOUBLE_EQ(t.rig.device->pageTextScale(), 1.0) << "a new device starts at the normal size";
        routeEdition(t.rig, EditionFixture{});
        t.rig.startOnFrontPage();
        EXPECT_DOUBLE_EQ(t.rig.device->pageTextScale(), c.scale) << c.kept;
    }
}

// Ctrl+Plus, Ctrl+Minus and Ctrl+0 in a page step through the four sizes, stopping at both ends,
// and keep what they give as the menu's screen does.
TEST(TextSize, TheZoomKeysInAPageStepThroughTheSizes) {
    const struct {
        int from, step, to;
    } cases[] = {{100, 1, 120},  {120, 1, 140},  {140, 1, 170}, {170, 1, 170}, {170, -1, 140},
                 {120, -1, 100}, {100, -1, 100}, {170, 0, 100}, {100, 0, 100}};
    TextSizeRig t;
    for (const auto& c : cases) {
        modules::chooseTextSize(*t.rig.device, c.from);
        ASSERT_TRUE(t.rig.device->pageTextKey(c.step));
        EXPECT_DOUBLE_EQ(t.rig.device->pageTextScale(), c.to / 100.0) << c.from << " " << c.step;
        EXPECT_EQ(t.rig.device->memory().get("tekstgrootte"), std::to_string(c.to));
    }
    // The screen opened after the keys shows what they chose.
    t.rig.device->pageTextKey(1);
    t.open();
    EXPECT_EQ(t.marked(), std::vector<int>{120});
}

}  // namespace
