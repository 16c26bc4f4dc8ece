#pragma once

#include "shell/appbasis.h"
#include "stage/geometry.h"

namespace news {

// The finger's position in canvas units (the touch router keeps it in device pixels).
[[nodiscard]] inline stage::Point fingerOnCanvas(shell::appbasis& root) {
    return root.root().globalToLocal(root.stage().touch().finger());
}

}  // namespace news
