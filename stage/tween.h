#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "stage/easing.h"
#include "stage/node.h"
#include "stage/scheduler.h"

namespace stage {

enum class Prop { X, Y, Width, Height, ScaleX, ScaleY, Alpha, Rotation, RotationY };

[[nodiscard]] double readProp(const Node& n, Prop p);
void writeProp(Node& n, Prop p, double v);

class TweenEngine;

// One running change of one property. The engine holds it while it runs; so may the caller.
class Tween : public std::enable_shared_from_this<Tween> {
  public:
    void pause();
    void resume();
    void restart();  // from the begin value again
    void stop();     // ends it without its completion
    [[nodiscard]] bool running() const { return state_ == State::Running; }
    [[nodiscard]] bool finished() const { return state_ == State::Done; }
    [[nodiscard]] Prop prop() const { return prop_; }
    [[nodiscard]] double finish() const { return finish_; }

  private:
    friend class TweenEngine;
    enum class State { Running, Paused, Done };
    TweenEngine* engine_ = nullptr;
    std::weak_ptr<Node> node_;
    Prop prop_ = Prop::X;
    Ease ease_ = Ease::QuadOut;
    double begin_ = 0, finish_ = 0, durationMs_ = 0, startMs_ = 0, elapsedMs_ = 0;
    double written_ = 0;          // the value last given to the node
    std::uint64_t dueFrame_ = 0;  // the frame of the next write that shows, or of the end
    State state_ = State::Running;
    std::function<void()> done_;
};

// Runs tweens on the scheduler's frames. A new tween of a property of a node ends the running tween
// of the same property of the same node, without its completion. A tween writes on a frame only
// when its value has moved by a device pixel (or an opacity step) since its last write, and on its
// last frame; frames in between are not asked for.
class TweenEngine {
  public:
    explicit TweenEngine(Scheduler& s);
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    std::shared_ptr<Tween> tween(const Node::Ptr& node, Prop prop, Ease ease, double begin, double finish,
                                 double seconds, std::function<void()> onDone = {});
    // From the current value.
    std::shared_ptr<Tween> to(const Node::Ptr& node, Prop prop, double finish, double seconds,
                              Ease ease = Ease::QuadOut, std::function<void()> onDone = {});
    void stopAll(const Node& node);
    [[nodiscard]] std::size_t active() const { return tweens_.size(); }
    // Whether a tween runs (a paused one needs no frames).
    [[nodiscard]] bool moving() const;
    void step();  // one frame

  private:
    friend class Tween;
    void adopt(const std::shared_ptr<Tween>& t);
    void write(Tween& t, Node& node, double v);
    [[nodiscard]] double valueAt(const Tween& t, std::uint64_t frame) const;
    // Works out the tween's next frame that changes what is shown; then wakes the scheduler for it.
    void plan(Tween& t);
    void rearm();
    Scheduler& sched_;
    std::vector<std::shared_ptr<Tween>> tweens_;
    std::shared_ptr<Scheduler::TimerState> wake_;
    ScopedConnection frame_;
};

}  // namespace stage
