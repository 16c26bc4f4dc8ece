// Runs the app's start-up on the simulated device and writes what the screen shows to a PNG.
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "modules/top_bar.h"
#include "ports/common/app_assets.h"
#include "ports/common/renderer.h"
#include "ports/sim/sim_device.h"
#include "shell/appbasis.h"

int main(int argc, char** argv) {
    std::string out = "splash.png";
    int width = 480, height = 800;
    double ms = 1500;
    // Options are read in pairs of name and value. A last argument without a partner is not looked
    // at, and an unknown name is passed over together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") out = argv[i + 1];
        if (a == "--ms") ms = std::stod(argv[i + 1]);
        if (a == "--screen") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    // Qt needs an application object before it can draw text, so this precedes the device and the
    // renderer.
    QGuiApplication qapp(argc, argv);
    sim::SimOptions opts;
    opts.widthPx = width;
    opts.heightPx = height;
    sim::SimDevice device(opts);
    stage::Library library(device.stage(), ports::assetImages(device.codec()));
    if (!library.loadDirectory(ports::assetDir() + "/artwork")) {
        std::fprintf(stderr, "artwork could not be read from %s\n", ports::assetDir().c_str());
        return 1;
    }
    auto settings = ports::editionSettings({});
    if (!settings) {
        std::fprintf(stderr, "edition settings could not be read\n");
        return 1;
    }
    shell::appbasis app(device, library, *settings, modules::bovenbalk::factory());
    app.start();
    // Moves the simulated device forward by the requested time, so the start-up has run for that
    // long when the picture is taken.
    device.advance(ms);
    ports::Renderer renderer;
    // No format is passed, so Qt chooses it from the file name's suffix; a suffix it does not know
    // makes save return false.
    if (!renderer.render(device.stage().top(), width, height).save(QString::fromStdString(out))) {
        std::fprintf(stderr, "could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
