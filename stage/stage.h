#pragma once

#include <memory>
#include <vector>

#include "stage/damage.h"
#include "stage/node.h"
#include "stage/scheduler.h"
#include "stage/text_metrics.h"
#include "stage/touch.h"
#include "stage/tween.h"

namespace stage {

// The display and its clockwork: the top of the display tree (in device pixels, unscaled and
// top-left aligned), the scheduler, the tweens and touch routing. A port owns one and drives it.
class Stage {
  public:
    Stage(int widthPx, int heightPx, std::shared_ptr<const TextMetrics> metrics);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    [[nodiscard]] int widthPx() const { return width_; }
    [[nodiscard]] int heightPx() const { return height_; }
    [[nodiscard]] Node& top() { return *top_; }
    [[nodiscard]] const Node::Ptr& topPtr() { return top_; }
    [[nodiscard]] Scheduler& scheduler() { return sched_; }
    [[nodiscard]] TweenEngine& tweens() { return tweens_; }
    [[nodiscard]] TouchRouter& touch() { return touch_; }
    [[nodiscard]] const std::shared_ptr<const TextMetrics>& metrics() const { return metrics_; }
    [[nodiscard]] double now() const { return sched_.now(); }

    // The areas, in stage pixels, where anything drawn changed since the last call.
    [[nodiscard]] std::vector<Rect> takeDamage() { return damage_.take(); }

  private:
    int width_;
    int height_;
    std::shared_ptr<const TextMetrics> metrics_;
    DamageLog damage_;  // before the tree, which reports into it until it is gone
    Node::Ptr top_;
    Scheduler sched_;
    TweenEngine tweens_;
    TouchRouter touch_;
};

}  // namespace stage
