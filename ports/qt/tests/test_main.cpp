// The port's tests need a full widget application with the web engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ports/qt/web_engine_setup.h"

// With the sanitizers: keeps a graphics driver loaded to the leak check (sanitizer_allowances.cpp).
extern "C" void zdv_keep_graphics_drivers() __attribute__((weak));

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    qtport::prepareWebEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    if (zdv_keep_graphics_drivers) zdv_keep_graphics_drivers();
    return rc;
}
