#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "stage/signal.h"

namespace stage {

// Virtual time of the app: milliseconds since start. The port moves it forward with advanceTo();
// due timers and frames then run in time order, each as an event of its own.
class Scheduler {
  public:
    [[nodiscard]] double now() const { return now_; }
    void advanceTo(double t);
    // When the next timer or frame is due.
    [[nodiscard]] double nextDue() const;
    [[nodiscard]] std::uint64_t frameCount() const { return frames_; }

    // Per-frame callbacks, at 60 Hz.
    Connection onFrame(std::function<void()> fn) { return frame_.connect(std::move(fn)); }

    struct TimerState {
        double due = 0;
        std::uint64_t order = 0;
        bool armed = false;
        std::function<void()> fire;
    };
    void arm(const std::shared_ptr<TimerState>& t, double due);

  private:
    [[nodiscard]] std::shared_ptr<TimerState> nextTimer() const;
    // When frame n falls: n * 1000 / 60 exactly, so that frame 60 is at 1000 ms, not just after it.
    [[nodiscard]] static double frameAt(std::uint64_t n) { return static_cast<double>(n) * 1000.0 / 60.0; }
    double now_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t order_ = 0;
    std::vector<std::weak_ptr<TimerState>> timers_;
    Signal<> frame_;
};

// A timer that ticks every delay ms after start(), repeatCount times (0 = until stopped).
class Timer {
  public:
    Timer(Scheduler& s, double delayMs, int repeatCount = 0);
    ~Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start();
    void stop();
    void reset();  // stop and set the count back to 0
    [[nodiscard]] bool running() const { return state_->armed; }
    [[nodiscard]] int currentCount() const { return count_; }
    [[nodiscard]] double delay() const { return delay_; }
    void setDelay(double ms) { delay_ = ms; }

    Signal<>& ticked() { return tick_; }
    Signal<>& completed() { return complete_; }

  private:
    void fire();
    Scheduler& sched_;
    double delay_;
    int repeat_;
    int count_ = 0;
    std::shared_ptr<Scheduler::TimerState> state_;
    Signal<> tick_;
    Signal<> complete_;
};

// A one-shot call after a delay; dropping the handle cancels it.
class Delay {
  public:
    Delay() = default;
    Delay(Scheduler& s, double ms, std::function<void()> fn);
    void cancel();
    [[nodiscard]] bool pending() const { return state_ && state_->armed; }

  private:
    std::shared_ptr<Scheduler::TimerState> state_;
};

}  // namespace stage
