#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "ports/common/renderer.h"
#include "stage/stage.h"

namespace testing_support {

// A window that redraws only where the stage says it changed, rectangle by rectangle as the desktop
// port does, beside a fresh drawing of the whole stage to hold it against.
class PartialWindow {
  public:
    explicit PartialWindow(stage::Stage& stage);
    // Takes the stage's damage and redraws only there; returns the damage.
    std::vector<stage::Rect> redraw();
    // Empty when what the window shows is exactly a fresh drawing of the whole stage; otherwise
    // where the first differing pixel is.
    [[nodiscard]] std::string differenceFromFull() const;
    // Pixels where a fresh drawing differs from what the window showed before the last redraw,
    // outside the damage of that redraw.
    [[nodiscard]] int changedOutsideDamage() const { return missed_; }

  private:
    stage::Stage& stage_;
    ports::Renderer renderer_;
    QImage shown_;
    int missed_ = 0;
};

}  // namespace testing_support
