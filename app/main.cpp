// The app in its desktop window: a phone-shaped window against the configured servers, or a script
// that drives it (--script) for demos, pictures and end-to-end tests.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "modules/top_bar.h"
#include "news/front_page.h"
#include "ports/common/app_assets.h"
#include "ports/qt/qt_device.h"
#include "ports/qt/script.h"
#include "ports/qt/web_engine_setup.h"
#include "shell/appbasis.h"
#include "shell/run.h"

namespace {

// An empty string means the option was not given: no script runs and the settings keep their own
// platform. The two sizes are pixels and stay at these values unless --screen replaces them both.
struct Options {
    std::string settings;
    std::string script;
    std::string platform;
    std::string dataDir;
    int width = 480;
    int height = 800;
};

constexpr const char* usageLine =
    "usage: zandvoeter [--settings FILE] [--screen WxH] [--platform and|ios] [--script FILE] [--data DIR]\n";

// Returns the exit status for a wrong command line, so that main can leave with "return
// usage(...)". Asking for --help is no mistake and goes to stdout with status 0 instead.
int usage(const char* why) {
    std::fprintf(stderr, "%s\n%s", why, usageLine);
    return 2;
}

// Reads into locals first, so w and h keep their old values whenever the result is false.
// "480x800" fills all three fields; "480" or "480-800" is refused, and so is a side under 160 or
// over 4000.
bool parseScreen(const std::string& s, int& w, int& h) {
    char x = 0;
    int ww = 0, hh = 0;
    if (std::sscanf(s.c_str(), "%d%c%d", &ww, &x, &hh) != 3 || (x != 'x' && x != 'X')) return false;
    if (ww < 160 || hh < 160 || ww > 4000 || hh > 4000) return false;
    w = ww;
    h = hh;
    return true;
}

// The root's state for script tree files: the screen number and the navigation flags.
std::vector<std::string> rootState(shell::appbasis& app) {
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    return {"scherm " + std::to_string(state::nummer(app.nav().scherm)),
            "berichtbezig " + flag(app.nav().berichtbezig),
            "berichtniveau " + std::to_string(app.nav().berichtniveau), "Alklik " + flag(app.nav().Alklik),
            "menuNeer " + flag(app.nav().menuNeer), "sp " + std::string(state::naam(app.nav().sp)),
            "catluister " + flag(app.nav().catluister), "adgeklikt " + flag(app.nav().adgeklikt),
            "interkeus " + std::string(state::naam(app.nav().interkeus)),
            "gestart " + flag(app.lader().gestart), "ladernu " + flag(app.lader().ladernu),
            "laderboven " + flag(app.lader().laderboven),
            // the front page as front_page_ms counts it: blocks, splash gone, thumbnails in
            "compleet " + flag(app.lader().gestart && app.run().voorpagina.compleet())};
}

// The edition's HTTP timeout in seconds, 20 unless the settings say otherwise.
int httpTimeoutMs(const platform::SettingsFile& s) {
    // "2.5" gives 2500 ms. Text without a number makes std::stod throw, and a value such as "0" or
    // "900" fails the range test; both end at the default below.
    try {
        const double seconds = std::stod(s.get("httptimeout", "20"));
        if (seconds > 0 && seconds <= 600) return static_cast<int>(seconds * 1000);
    } catch (const std::exception&) {
    }
    return 20000;
}

}  // namespace

// Defined only in sanitizer builds (ports/qt/sanitizer_allowances.cpp).
extern "C" void zdv_keep_graphics_drivers() __attribute__((weak));

// Leaves with 2 for a wrong option or script and with 1 for settings or artwork that cannot be
// read. After that the status comes from the script or from Qt's event loop.
int main(int argc, char** argv) {
    // Taken before anything else, so that the front page time also counts Qt's start and the
    // reading of settings and artwork.
    const auto started = std::chrono::steady_clock::now();
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(usageLine, stdout);
            return 0;
        }
        // Names are checked before values, so an unknown option at the end of the line is reported
        // as unknown and not as lacking a value.
        if (a != "--settings" && a != "--script" && a != "--data" && a != "--platform" && a != "--screen")
            return usage(("unknown option " + a).c_str());
        if (i + 1 >= argc) return usage(("missing value for " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--settings")
            o.settings = v;
        else if (a == "--script")
            o.script = v;
        else if (a == "--data")
            o.dataDir = v;
        else if (a == "--platform")
            o.platform = v;
        else if (!parseScreen(v, o.width, o.height))
            return usage("--screen takes WxH, e.g. 480x800");
    }
    if (!o.platform.empty() && o.platform != "and" && o.platform != "ios") {
        return usage("--platform takes and or ios");
    }
    // Stands before the QApplication because Qt's web engine needs some of its setup done before
    // the application object exists.
    qtport::prepareWebEngine();
    // Our options are ours alone: Qt would read --platform as its own.
    int qtArgc = 1;
    // QApplication keeps a reference to qtArgc, which therefore has to live as long as qapp does.
    QApplication qapp(qtArgc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("dezandvoeter"));
    QCoreApplication::setApplicationName(QStringLiteral("zandvoeter"));

    auto settings = ports::editionSettings(o.settings);
    if (!settings) {
        std::fprintf(stderr, "edition settings could not be read%s%s\n", o.settings.empty() ? "" : " from ",
                     o.settings.c_str());
        return 1;
    }
    // Overrides the settings file, and has to happen before the settings are handed to the app
    // below.
    if (!o.platform.empty()) settings->set("platform", o.platform);

    // Loaded before the device is made, so a script with an error ends the program before a window
    // opens.
    std::optional<qtport::Script> script;
    if (!o.script.empty()) {
        std::string error;
        script = qtport::loadScript(o.script, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }

    qtport::QtOptions dev;
    dev.widthPx = o.width;
    dev.heightPx = o.height;
    dev.httpTimeoutMs = httpTimeoutMs(*settings);
    dev.dataDir = o.dataDir;
    qtport::QtDevice device(dev);
    stage::Library library(device.stage(), ports::assetImages(device.codec()));
    if (!library.loadDirectory(ports::assetDir() + "/artwork")) {
        std::fprintf(stderr, "artwork could not be read from %s\n", ports::assetDir().c_str());
        return 1;
    }
    // The app works on the device and the library by reference; declared after them, it is
    // destroyed before them.
    shell::appbasis app(device, library, *settings, modules::bovenbalk::factory());
    // The screen number and the menu tell a reader's focus when to move on to a new screen.
    device.accessibility().setScreenKey([&app] {
        // Opening the menu changes the key too: on screen 3 it goes from "3" to "3 menu", and back
        // when the menu closes.
        return std::to_string(state::nummer(app.nav().scherm)) + (app.nav().menuNeer ? " menu" : "");
    });
    // When the reader first had the whole front page: blocks built, splash gone, thumbnails in.
    std::optional<double> frontPageMs;
    device.setAfterEvent([&] {
        // Only the first time counts, since a filled frontPageMs is left alone. gestart is tested
        // before app.run() is asked for its front page.
        if (!frontPageMs && app.lader().gestart && app.run().voorpagina.compleet()) {
            frontPageMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
    });
    device.show();
    app.start();

    int status = 0;
    std::optional<qtport::ScriptRunner> runner;
    if (script) {
        qtport::ScriptHooks hooks{[&app] { return rootState(app); },
                                  [&app] { return app.canvas().verhouding; },
                                  [&frontPageMs] { return frontPageMs; }};
        // The status is stored before quit() ends the event loop, so the last line of main can
        // return it.
        runner.emplace(device, std::move(*script), std::move(hooks), [&status](int s) {
            status = s;
            QCoreApplication::quit();
        });
        runner->start();
    }
    const int rc = QApplication::exec();
    // A weak function that no linked file defines has a null address, so it is called only in
    // builds that have it.
    if (zdv_keep_graphics_drivers) zdv_keep_graphics_drivers();
    // A script's failure goes before the event loop's own result; a script that ended with 0
    // leaves rc to decide.
    return status != 0 ? status : rc;
}
