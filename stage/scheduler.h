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
    // When anything has work to do: the next timer, or the next frame while a frame listener is
    // live; infinity when nothing is pending.
    [[nodiscard]] double nextWake() const;
    // Frames that have fallen since the start, run or skipped.
    [[nodiscard]] std::uint64_t frameCount() const { return frames_; }
    // When frame n falls: n * 1000 / 60 exactly, so that frame 60 is at 1000 ms, not just after it.
    [[nodiscard]] static double frameAt(std::uint64_t n) { return static_cast<double>(n) * 1000.0 / 60.0; }

    // Per-frame callbacks, at 60 Hz. A listener with `live` asks for frames only while it returns
    // true; it must return false only when its next frame would change nothing. When no listener
    // is live the frames are skipped (and counted), so that a port can sleep until the next timer.
    Connection onFrame(std::function<void()> fn, std::function<bool()> live = {});
    [[nodiscard]] bool framesWanted() const;

    struct TimerState {
        double due = 0;
        std::uint64_t order = 0;
        bool armed = false;
        bool once = false;  // fires at most once: its callback is handed over, not copied
        std::function<void()> fire;
    };
    void arm(const std::shared_ptr<TimerState>& t, double due);

  private:
    struct FrameSlot {
        std::shared_ptr<bool> alive;
        std::function<void()> fn;
        std::function<bool()> live;
    };
    [[nodiscard]] std::shared_ptr<TimerState> nextTimer() const;
    // The last frame before t (or at t too, when inclusive).
    [[nodiscard]] static std::uint64_t lastFrameBefore(double t, bool inclusive);
    void runFrame();
    double now_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t order_ = 0;
    std::vector<std::weak_ptr<TimerState>> timers_;
    std::vector<std::shared_ptr<FrameSlot>> frameSlots_;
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
