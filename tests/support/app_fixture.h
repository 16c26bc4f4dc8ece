#pragma once

#include <memory>
#include <string>

#include "ports/sim/sim_device.h"
#include "shell/appbasis.h"
#include "shell/run.h"
#include "stage/library.h"

namespace testing_support {

// The app on a simulated device, with the real artwork and the demo edition settings.
struct AppRig {
    explicit AppRig(sim::SimOptions opts = {});
    // A second app on the same device state (a later start on the same phone).
    void restartProcess();
    void start() { app->start(); }
    // Starts and lets the front page build (its edition routed beforehand).
    void startOnFrontPage(double ms = 4000) {
        start();
        device->advance(ms);
    }
    // Opens the menu and taps its entry at `path` (as "wlijst2.weer"), then lets `ms` pass.
    void openFromMenu(const char* path, double ms);
    // The module of `slot` as the class a test knows it by.
    template <typename T>
    [[nodiscard]] T& module(modules::ModuleSlot slot) {
        return dynamic_cast<T&>(*app->run().modules[slot]);
    }

    sim::SimOptions options;
    std::unique_ptr<sim::SimDevice> device;
    std::unique_ptr<stage::Library> library;
    std::unique_ptr<shell::appbasis> app;
};

// The root as one of its areas sees it: a host's operations are the areas' way in and private on
// the root, so a test that plays an area calls them through the same interface.
template <typename Host>
[[nodiscard]] Host& as(shell::appbasis& app) {
    return app;
}

// Routes the edition file of the start's week and a feed of `perFeed` items for every category of
// the ed, plus the slider feed and every picture.
struct EditionFixture;
void routeEdition(AppRig& rig, const EditionFixture& ed, int perFeed = 5);

// A tap (press and release) on the centre of a node.
void tapCentre(sim::SimDevice& device, const stage::Node& node);

[[nodiscard]] platform::SettingsFile demoSettings();
[[nodiscard]] std::string readFile(const std::string& path);

}  // namespace testing_support
