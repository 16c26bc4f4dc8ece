#include "stage/scheduler.h"

#include <cmath>
#include <limits>

namespace stage {

void Scheduler::arm(const std::shared_ptr<TimerState>& t, double due) {
    t->due = due;
    t->order = ++order_;
    if (!t->armed) timers_.push_back(t);
    t->armed = true;
}

std::shared_ptr<Scheduler::TimerState> Scheduler::nextTimer() const {
    std::shared_ptr<TimerState> best;
    for (const auto& w : timers_) {
        auto t = w.lock();
        if (!t || !t->armed) continue;
        if (!best || t->due < best->due || (t->due == best->due && t->order < best->order)) best = t;
    }
    return best;
}

double Scheduler::nextDue() const {
    const double frame = frameAt(frames_ + 1);
    const auto t = nextTimer();
    return t ? std::min(frame, std::max(t->due, now_)) : frame;
}

void Scheduler::advanceTo(double target) {
    for (;;) {
        const double frameDue = frameAt(frames_ + 1);
        auto t = nextTimer();
        const double timerAt = t ? std::max(t->due, now_) : std::numeric_limits<double>::infinity();
        if (std::min(frameDue, timerAt) > target) break;
        if (timerAt <= frameDue) {
            now_ = timerAt;
            t->armed = false;
            auto fire = t->fire;  // the callback may re-arm or drop the timer
            if (fire) fire();
        } else {
            now_ = frameDue;
            ++frames_;
            frame_.notify();
        }
        std::erase_if(timers_, [](const auto& w) {
            auto s = w.lock();
            return !s || !s->armed;
        });
    }
    if (target > now_) now_ = target;
}

Timer::Timer(Scheduler& s, double delayMs, int repeatCount)
    : sched_(s), delay_(delayMs), repeat_(repeatCount), state_(std::make_shared<Scheduler::TimerState>()) {
    state_->fire = [this] { fire(); };
}

void Timer::start() {
    if (state_->armed) return;
    sched_.arm(state_, sched_.now() + delay_);
}

void Timer::stop() {
    state_->armed = false;
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::fire() {
    ++count_;
    const bool last = repeat_ > 0 && count_ >= repeat_;
    if (!last) sched_.arm(state_, sched_.now() + delay_);
    tick_.notify();
    if (last) complete_.notify();
}

Delay::Delay(Scheduler& s, double ms, std::function<void()> fn)
    : state_(std::make_shared<Scheduler::TimerState>()) {
    state_->fire = std::move(fn);
    s.arm(state_, s.now() + ms);
}

void Delay::cancel() {
    if (state_) state_->armed = false;
}

}  // namespace stage
