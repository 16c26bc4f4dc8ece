#pragma once

#include "stage/node.h"

namespace news {

// Shows a pane of the list at full height, or hides it and lets it take no room.
inline void toonVlak(stage::Node* pane, bool show) {
    if (!pane) return;
    pane->setVisible(show);
    pane->setScaleY(show ? 1 : 0);
}

}  // namespace news
