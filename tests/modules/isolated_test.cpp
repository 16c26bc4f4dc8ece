#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "modules/module_slots.h"
#include "modules/weather_screen.h"
#include "ports/common/app_assets.h"
#include "ports/sim/sim_device.h"
#include "stage/library.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_hosts.h"

namespace {

using namespace testing_support;

// The weather screen alone: a simulated device, the real artwork, and fakes for the root.
struct AloneRig {
    AloneRig() : library(device.stage(), ports::assetImages(device.codec())) {
        library.loadDirectory(std::string(ZDV_ASSET_DIR) + "/artwork");
        device.net().route(settings.get("radarfeedurl"), sim::Reply::never());
        nav.state.Alklik = true;  // the menu tap that opened it
        weer = std::make_unique<modules::hetweer>(device, library, settings, nav, lader, host);
        device.stage().top().addChild(weer->node());  // where the root would put it
        weer->geopend();
    }
    sim::SimWebView& view() { return static_cast<sim::SimWebView&>(weer->view()); }
    sim::SimDevice device;
    stage::Library library;
    platform::SettingsFile settings = demoSettings();
    FakeNav nav;
    FakeLader lader;
    FakeModuleHost host;
    std::unique_ptr<modules::hetweer> weer;
};

// The view is attached once its page is in: until then the ring shows in the screen's own area.
TEST(WeatherAlone, OpeningFreesTheTapAndLoadsWithTheIndicatorInItsArea) {
    AloneRig r;
    EXPECT_FALSE(r.nav.state.Alklik);
    EXPECT_FALSE(r.view().attached());
    EXPECT_TRUE(r.lader.state.ladernu);
    EXPECT_EQ(r.device.net().requestsTo(r.settings.get("radarfeedurl")).size(), 1U);
    EXPECT_TRUE(r.weer->owns(state::Scherm::weer));
    EXPECT_FALSE(r.weer->owns(state::Scherm::voorpagina));
}

// The back key also checks freshness; the screen's own back button does not.
TEST(WeatherAlone, BackKeyAndBackButtonCloseItThroughTheHost) {
    struct Case {
        bool key;
        std::vector<std::string> calls;
    };
    for (const Case& c :
         {Case{true, {"closeModule(1,0)", "checkververs(true)"}}, Case{false, {"closeModule(1,0)"}}}) {
        AloneRig r;
        if (c.key) {
            r.weer->terug(state::Scherm::weer);
        } else {
            tapCentre(r.device, *r.weer->node()->find("widgetbalk.terug_btn"));
        }
        EXPECT_EQ(r.host.calls, c.calls) << c.key;
        EXPECT_FALSE(r.view().attached());
        EXPECT_FALSE(r.lader.state.ladernu);
    }
}

}  // namespace

// `count` only counts the held: it holds no module, and asking for it is refused.
TEST(ModuleSlotsAlone, TheCountIsNoSlot) {
    modules::ModuleSlots held;
    EXPECT_EQ(held[modules::ModuleSlot::adverteren], nullptr);
    EXPECT_THROW((void)held[modules::ModuleSlot::count], std::out_of_range);
    EXPECT_THROW(held.put(modules::ModuleSlot::count, nullptr), std::out_of_range);
}
