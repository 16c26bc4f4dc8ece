/*
 * Animates single node properties, writing on the frames where the change would show. tween() ends
 * rivals through adopt(), writes the begin value and lets plan() choose the next due frame.
 * rearm() then sets one shared timer to the earliest due frame among the running tweens. On a
 * scheduler frame step() writes the due tweens, completes or replans them, and drops the finished
 * ones.
 */
#include "stage/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stage {

double readProp(const Node& n, Prop p) {
    switch (p) {
        case Prop::X:
            return n.x();
        case Prop::Y:
            return n.y();
        case Prop::Width:
            return n.width();
        case Prop::Height:
            return n.height();
        case Prop::ScaleX:
            return n.scaleX();
        case Prop::ScaleY:
            return n.scaleY();
        case Prop::Alpha:
            return n.alpha();
        case Prop::Rotation:
            return n.rotation();
        case Prop::RotationY:
            return n.rotationY();
    }
    return 0;
}

void writeProp(Node& n, Prop p, double v) {
    switch (p) {
        case Prop::X:
            n.setX(v);
            break;
        case Prop::Y:
            n.setY(v);
            break;
        case Prop::Width:
            n.setWidth(v);
            break;
        case Prop::Height:
            n.setHeight(v);
            break;
        case Prop::ScaleX:
            n.setScaleX(v);
            break;
        case Prop::ScaleY:
            n.setScaleY(v);
            break;
        case Prop::Alpha:
            n.setAlpha(v);
            break;
        case Prop::Rotation:
            n.setRotation(v);
            break;
        case Prop::RotationY:
            n.setRotationY(v);
            break;
    }
}

namespace {

// How many device pixels a node's drawing moves at most per unit of the property; 0 when that is
// not known (a plane turned in depth), and then every frame is drawn.
double pixelsPerUnit(const Node& n, Prop p) {
    // The parent's matrix, because the node's position is given in its parent's space; a node
    // without a parent uses the identity.
    const Matrix3 m = n.parent() ? n.parent()->matrixToRoot() : Matrix3{};
    if (!m.isAffine() || n.rotationY() != 0) return 0;
    // Device pixels covered by one unit along x and along y. The larger serves as the bound where
    // the direction of movement is not tracked.
    const double ax = std::hypot(m.m11, m.m12), ay = std::hypot(m.m21, m.m22), a = std::max(ax, ay);
    const Rect b = n.localBounds();
    // Scaling and turning move the point farthest from the origin the most, so the far edges set
    // the bound.
    const double ex = std::max(std::abs(b.x), std::abs(b.right()));
    const double ey = std::max(std::abs(b.y), std::abs(b.bottom()));
    switch (p) {
        case Prop::X:
            return ax;
        case Prop::Y:
            return ay;
        case Prop::ScaleX:
            return a * ex;
        case Prop::ScaleY:
            return a * ey;
        case Prop::Width:
            // One unit of width changes the scale by 1 / b.width. For a box from 0 to 100, ex /
            // b.width is 1 and the result is a.
            return b.width > 0 ? a * ex / b.width : 0;
        case Prop::Height:
            return b.height > 0 ? a * ey / b.height : 0;
        case Prop::Rotation:
            // The length of arc per degree: at radius 100 and a = 1, about 1.75 pixels.
            return a * std::hypot(ex * n.scaleX(), ey * n.scaleY()) * std::numbers::pi / 180;
        case Prop::Alpha:
            return 255;  // opacity is drawn in 8 bits
        case Prop::RotationY:
            return 0;
    }
    return 0;
}

}  // namespace

void Tween::pause() {
    if (state_ != State::Running || !engine_) return;
    // Keeps the time already run so that resume() can shift the start. Started at 1000 and paused
    // at 1300, it stores 300; resumed at 5000, it counts from 4700.
    elapsedMs_ = engine_->sched_.now() - startMs_;
    state_ = State::Paused;
    engine_->rearm();
}

void Tween::resume() {
    if (state_ != State::Paused || !engine_) return;
    startMs_ = engine_->sched_.now() - elapsedMs_;
    state_ = State::Running;
    engine_->plan(*this);
}

void Tween::restart() {
    if (!engine_) return;
    auto node = node_.lock();
    if (!node) return;
    startMs_ = engine_->sched_.now();
    elapsedMs_ = 0;
    state_ = State::Running;
    // A finished tween may have left the engine's list; this puts it back and ends any rival on
    // the same property.
    engine_->adopt(shared_from_this());
    engine_->write(*this, *node, begin_);
    engine_->plan(*this);
}

void Tween::stop() {
    // Only marks the tween; a later step() takes it off the list, and done_ is not called.
    state_ = State::Done;
}

TweenEngine::TweenEngine(Scheduler& s)
    : sched_(s),
      wake_(std::make_shared<Scheduler::TimerState>()),
      frame_(s.onFrame([this] { step(); }, [this] { return moving(); })) {
    wake_->fire = [] {};  // only wakes the scheduler: the frame it falls on does the work
}

bool TweenEngine::moving() const {
    // Asks about the coming frame. Tweens due later do not count here, as the timer set by rearm()
    // wakes the scheduler for them.
    const std::uint64_t next = sched_.frameCount() + 1;
    return std::any_of(tweens_.begin(), tweens_.end(), [next](const auto& t) {
        return t->state_ == Tween::State::Running && t->dueFrame_ <= next;
    });
}

void TweenEngine::write(Tween& t, Node& node, double v) {
    writeProp(node, t.prop_, v);
    t.written_ = v;
}

double TweenEngine::valueAt(const Tween& t, std::uint64_t frame) const {
    // Capped at the duration, so frames past the end give the end of the curve.
    const double elapsed = std::min(Scheduler::frameAt(frame) - t.startMs_, t.durationMs_);
    return ease(t.ease_, elapsed, t.begin_, t.finish_ - t.begin_, t.durationMs_);
}

void TweenEngine::plan(Tween& t) {
    const std::uint64_t first = sched_.frameCount() + 1;
    // The last frame: the first at or after the end.
    const double endMs = t.startMs_ + t.durationMs_;
    // A first guess at 60 frames a second, settled against frameAt() by the loops below. An end at
    // 90 ms gives floor(5.4) = 5, which is still short, so the first loop moves it up.
    auto last = static_cast<std::uint64_t>(std::max(0.0, std::floor(endMs * 60.0 / 1000.0)));
    while (Scheduler::frameAt(last) - t.startMs_ < t.durationMs_) ++last;
    while (last > first && Scheduler::frameAt(last - 1) - t.startMs_ >= t.durationMs_) --last;
    // A tween of no length, or one already past its end, still gets its closing write on the next
    // frame.
    last = std::max(last, first);
    const auto node = t.node_.lock();
    const double perUnit = node ? pixelsPerUnit(*node, t.prop_) : 0;
    // The smallest change worth drawing: at 2 pixels per unit it is 0.5. A step of 0 makes shows()
    // true at once, so the next frame is chosen.
    const double step = perUnit > 0 && std::isfinite(perUnit) ? 1.0 / perUnit : 0.0;
    // The curves are monotonic: the first frame that has moved far enough is found by halving.
    auto shows = [&](std::uint64_t f) { return std::abs(valueAt(t, f) - t.written_) >= step; };
    // hi starts at the last frame, which is accepted untested, so a change too small to show still
    // ends on its final value.
    std::uint64_t lo = first, hi = last;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (shows(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    t.dueFrame_ = lo;
    rearm();
}

void TweenEngine::rearm() {
    // 0 stands for no running tween; plan() cannot yield it, since it starts from frameCount() +
    // 1.
    std::uint64_t due = 0;
    for (const auto& t : tweens_) {
        if (t->state_ == Tween::State::Running && (due == 0 || t->dueFrame_ < due)) due = t->dueFrame_;
    }
    // The timer is needed only to skip frames. After frame 100, a tween due at 130 arms it, while
    // one due at 101 is already covered by moving().
    if (due > sched_.frameCount() + 1) {
        sched_.arm(wake_, Scheduler::frameAt(due));
    } else {
        wake_->armed = false;
    }
}

std::shared_ptr<Tween> TweenEngine::tween(const Node::Ptr& node, Prop prop, Ease ease, double begin,
                                          double finish, double seconds, std::function<void()> onDone) {
    auto t = std::make_shared<Tween>();
    t->engine_ = this;
    t->node_ = node;
    t->prop_ = prop;
    t->ease_ = ease;
    t->begin_ = begin;
    t->finish_ = finish;
    t->durationMs_ = std::max(0.0, seconds * 1000.0);
    t->startMs_ = sched_.now();
    t->done_ = std::move(onDone);
    // The order matters: rivals end before the first write, and plan() compares against the value
    // that write() has just recorded.
    adopt(t);
    write(*t, *node, begin);
    plan(*t);
    return t;
}

void TweenEngine::adopt(const std::shared_ptr<Tween>& t) {
    const auto node = t->node_.lock();
    for (auto& other : tweens_) {
        if (other != t && other->prop_ == t->prop_ && other->node_.lock() == node)
            other->state_ = Tween::State::Done;
    }
    // restart() can pass a tween that is still listed, and a second entry would step it twice.
    if (std::find(tweens_.begin(), tweens_.end(), t) == tweens_.end()) tweens_.push_back(t);
}

std::shared_ptr<Tween> TweenEngine::to(const Node::Ptr& node, Prop prop, double finish, double seconds,
                                       Ease ease, std::function<void()> onDone) {
    return tween(node, prop, ease, readProp(*node, prop), finish, seconds, std::move(onDone));
}

void TweenEngine::stopAll(const Node& node) {
    for (auto& t : tweens_) {
        // Done tweens stay listed until step() erases them; rearm() already ignores them.
        if (t->node_.lock().get() == &node) t->state_ = Tween::State::Done;
    }
    rearm();
}

void TweenEngine::step() {
    const double now = sched_.now();
    const std::uint64_t frame = sched_.frameCount();
    // Tweens made by completions start stepping on the next frame.
    const auto snapshot = tweens_;
    for (const auto& t : snapshot) {
        // The state is checked here for each tween because an earlier completion in this loop may
        // have stopped or paused it.
        if (t->state_ != Tween::State::Running || t->dueFrame_ > frame) continue;
        auto node = t->node_.lock();
        if (!node) {
            t->state_ = Tween::State::Done;
            continue;
        }
        const double elapsed = std::min(now - t->startMs_, t->durationMs_);
        write(*t, *node, ease(t->ease_, elapsed, t->begin_, t->finish_ - t->begin_, t->durationMs_));
        if (elapsed >= t->durationMs_) {
            // Set before the callback, so that a completion calling restart() leaves the tween
            // Running and it survives the erase below.
            t->state_ = Tween::State::Done;
            if (t->done_) t->done_();
        } else if (t->state_ == Tween::State::Running) {
            plan(*t);
        }
    }
    std::erase_if(tweens_, [](const auto& t) { return t->state_ == Tween::State::Done; });
    rearm();
}

}  // namespace stage
