#include "stage/stage.h"

namespace stage {

Stage::Stage(int widthPx, int heightPx, std::shared_ptr<const TextMetrics> metrics)
    : width_(widthPx),
      height_(heightPx),
      metrics_(metrics ? std::move(metrics) : std::make_shared<ApproximateTextMetrics>()),
      top_(Node::make("stage")),
      tweens_(sched_),
      touch_(*top_) {}

bool Stage::takeChanged() {
    const bool changed = top_->revision() != drawnRevision_;
    drawnRevision_ = top_->revision();
    return changed;
}

}  // namespace stage
