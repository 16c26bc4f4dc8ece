/*
 * Runs the whole app against a simulated device and works it by taps, as a user would. AppRig
 * makes the device first, then the artwork library on its stage, then the app on both.
 * routeEdition gives the device's net its canned replies, so it has to come before the app asks
 * for them. restartProcess builds all three anew and carries over the stored values and kept
 * copies, but not the routes.
 */
#include "tests/support/app_fixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "modules/top_bar.h"
#include "ports/common/app_assets.h"
#include "tests/support/fixtures.h"

namespace testing_support {

platform::SettingsFile demoSettings() {
    auto s = platform::SettingsFile::load(std::string(ZDV_ASSET_DIR) + "/zandvoeter.ini");
    if (!s) throw std::runtime_error("demo settings missing");
    return *s;
}

// Binary mode keeps the bytes as they are on disk; a file that can't be opened gives an empty
// string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

AppRig::AppRig(sim::SimOptions opts) : options(opts), device(std::make_unique<sim::SimDevice>(opts)) {
    library = std::make_unique<stage::Library>(device->stage(), ports::assetImages(device->codec()));
    if (!library->loadDirectory(std::string(ZDV_ASSET_DIR) + "/artwork"))
        throw std::runtime_error("bad artwork");
    app = std::make_unique<shell::appbasis>(*device, *library, demoSettings(), modules::bovenbalk::factory());
}

void routeEdition(AppRig& rig, const EditionFixture& ed, int perFeed) {
    auto& net = rig.device->net();
    net.route(std::string(kBase) + "testXML/*", sim::Reply::ok(editionXml(ed)));
    for (const auto& c : ed.cats) {
        net.route(feedUrl(c.naam),
                  sim::Reply::ok(rssXml(rssItems(perFeed, c.naam, std::string(kBase) + "img/" + c.naam))));
    }
    net.route(std::string(kFeeds) + "?tem=ZDV_RSS_APP_ALL", sim::Reply::ok(rssXml(rssItems(10, "Slider"))));
    net.route(std::string(kBase) + "img/*", sim::Reply::ok(pictureBytes(160, 120)));
}

void tapCentre(sim::SimDevice& device, const stage::Node& node) {
    const auto b = node.localBounds();
    const auto p = node.localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
    device.press(p.x, p.y);
    device.release(p.x, p.y);
}

// The memory values are copied before the app goes and the kept copies after it, so copies the app
// keeps during its teardown are carried along.
void AppRig::restartProcess() {
    const auto kept = device->memory().values();
    app.reset();  // writes what it still had to keep
    std::vector<platform::KeptCopy> copies;
    for (const auto& key : device->kept().keys("")) {
        if (auto c = device->kept().find(key)) copies.push_back(*c);
    }
    // Built on the old device's stage, so it goes before that device does.
    library.reset();
    device = std::make_unique<sim::SimDevice>(options);
    for (const auto& [k, v] : kept) device->memory().set(k, v);
    device->kept().keep(copies);
    library = std::make_unique<stage::Library>(device->stage(), ports::assetImages(device->codec()));
    library->loadDirectory(std::string(ZDV_ASSET_DIR) + "/artwork");
    app = std::make_unique<shell::appbasis>(*device, *library, demoSettings(), modules::bovenbalk::factory());
}

// The menu gets 2.5 simulated seconds before the entry is looked up in it; `path` has to exist,
// since the result is dereferenced.
void AppRig::openFromMenu(const char* path, double ms) {
    tapCentre(*device, *app->run().display.bovenbalk->child("menu_btn"));
    device->advance(2500);
    tapCentre(*device, *app->run().display.bovenbalk->find(path));
    device->advance(ms);
}

}  // namespace testing_support
