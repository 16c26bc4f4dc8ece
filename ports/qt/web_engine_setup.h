#pragma once

namespace qtport {

// What the web engine needs before the application object exists: the canvas window kept off the
// OpenGL composition path, the engine's accessibility on, and no sandbox for root.
void prepareWebEngine();

}  // namespace qtport
