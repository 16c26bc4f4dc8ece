// The port's tests need a full widget application with the web engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ports/qt/web_engine_setup.h"

// Defined only in sanitizer builds (ports/qt/sanitizer_allowances.cpp).
extern "C" void zdv_keep_graphics_drivers() __attribute__((weak));

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    qtport::prepareWebEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // On a real display the GL driver is loaded; listing the tests must not count its globals as leaked.
    if (zdv_keep_graphics_drivers) zdv_keep_graphics_drivers();
    return rc;
}
