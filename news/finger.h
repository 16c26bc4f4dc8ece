#pragma once

#include "stage/geometry.h"
#include "stage/node.h"
#include "stage/touch.h"

namespace news {

// The finger's position in canvas units: the touch router keeps it in device pixels, the app's
// root node is scaled to the device.
class Finger {
  public:
    Finger(const stage::Node& root, const stage::TouchRouter& touch) : root_(&root), touch_(&touch) {}
    [[nodiscard]] stage::Point onCanvas() const { return root_->globalToLocal(touch_->finger()); }

  private:
    const stage::Node* root_;
    const stage::TouchRouter* touch_;
};

}  // namespace news
