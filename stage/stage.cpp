/*
 * Builds the display tree and the services around it, and ties the top node to the damage log for
 * the stage's lifetime.
 */
#include "stage/stage.h"

namespace stage {

Stage::Stage(int widthPx, int heightPx, std::shared_ptr<const TextMetrics> metrics)
    : width_(widthPx),
      height_(heightPx),
      metrics_(metrics ? std::move(metrics) : std::make_shared<ApproximateTextMetrics>()),
      damage_(Rect{0, 0, static_cast<double>(widthPx), static_cast<double>(heightPx)}),
      top_(Node::make("stage")),
      tweens_(sched_),
      touch_(*top_) {
    top_->setDamageLog(&damage_);
}

Stage::~Stage() {
    // A caller may still hold topPtr(), so the tree can outlive damage_ and must not keep its
    // address.
    top_->setDamageLog(nullptr);
}

}  // namespace stage
