#include "ports/qt/web_engine_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstdlib>

namespace qtport {

void prepareWebEngine() {
    // Chromium's sandbox refuses to start as root.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Without it a screen reader finds each page an empty, nameless document.
    setenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1", 0);
    // Once a web view composes through OpenGL, so does the whole window, and every frame of the
    // canvas pays for it; the software scene graph, chosen before the first view, keeps it out.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace qtport
