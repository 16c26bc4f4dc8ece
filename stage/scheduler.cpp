#include "stage/scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stage {

void Scheduler::arm(const std::shared_ptr<TimerState>& t, double due) {
    t->due = due;
    // A new number on each arming makes timers due at the same moment fire in the order they were
    // armed.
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
    // An overdue timer counts as due now, so the answer never lies before now_ on its account.
    // Frames count here even when no listener wants them.
    return t ? std::min(frame, std::max(t->due, now_)) : frame;
}

double Scheduler::nextWake() const {
    const auto t = nextTimer();
    const double timer = t ? std::max(t->due, now_) : std::numeric_limits<double>::infinity();
    return framesWanted() ? std::min(timer, frameAt(frames_ + 1)) : timer;
}

Connection Scheduler::onFrame(std::function<void()> fn, std::function<bool()> live) {
    auto slot =
        std::make_shared<FrameSlot>(FrameSlot{std::make_shared<bool>(true), std::move(fn), std::move(live)});
    frameSlots_.push_back(slot);
    return Connection(slot->alive);
}

bool Scheduler::framesWanted() const {
    return std::any_of(frameSlots_.begin(), frameSlots_.end(),
                       [](const auto& s) { return *s->alive && (!s->live || s->live()); });
}

std::uint64_t Scheduler::lastFrameBefore(double t, bool inclusive) {
    if (t <= 0) return 0;
    auto before = [&](std::uint64_t n) { return inclusive ? frameAt(n) <= t : frameAt(n) < t; };
    // An estimate that the loops correct for rounding and for the bound. For t = 50 it gives 3,
    // and frame 3 falls at 50: kept when inclusive, else stepped back to 2.
    auto n = static_cast<std::uint64_t>(t * 60.0 / 1000.0);
    while (before(n + 1)) ++n;
    while (n > 0 && !before(n)) --n;
    return n;
}

// Every connected listener runs, the idle ones too: a frame runs as it always did, or not at all.
void Scheduler::runFrame() {
    std::erase_if(frameSlots_, [](const auto& s) { return !*s->alive; });
    // Listeners connected during the frame wait for the next one, and those disconnected meanwhile
    // are skipped by the check of alive.
    const auto snapshot = frameSlots_;
    for (const auto& s : snapshot) {
        if (*s->alive) s->fn();
    }
}

void Scheduler::advanceTo(double target) {
    for (;;) {
        auto t = nextTimer();
        const double timerAt = t ? std::max(t->due, now_) : std::numeric_limits<double>::infinity();
        // Frames nobody wants are passed over up to the next timer (which goes before a frame at
        // its own time) or the target; only a timer or a frame can make a listener live again.
        if (!framesWanted()) {
            const auto skipTo =
                timerAt <= target ? lastFrameBefore(timerAt, false) : lastFrameBefore(target, true);
            frames_ = std::max(frames_, skipTo);
        }
        const double frameDue = frameAt(frames_ + 1);
        if (std::min(frameDue, timerAt) > target) break;
        if (timerAt <= frameDue) {
            now_ = timerAt;
            t->armed = false;
            // The callback may re-arm or drop the timer; one that fires once may hold much (a
            // reply, a photo), which is not worth a copy.
            auto fire = t->once ? std::move(t->fire) : t->fire;
            if (fire) fire();
        } else {
            now_ = frameDue;
            ++frames_;
            runFrame();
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
    // Starting a running timer keeps its due time.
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
    // Armed before the listeners run, so a stop() in a tick holds. With a repeat count of 3, ticks
    // 1 and 2 arm again and tick 3 completes.
    if (!last) sched_.arm(state_, sched_.now() + delay_);
    tick_.notify();
    if (last) complete_.notify();
}

Delay::Delay(Scheduler& s, double ms, std::function<void()> fn)
    : state_(std::make_shared<Scheduler::TimerState>()) {
    state_->once = true;
    state_->fire = std::move(fn);
    s.arm(state_, s.now() + ms);
}

void Delay::cancel() {
    if (state_) state_->armed = false;
}

}  // namespace stage
