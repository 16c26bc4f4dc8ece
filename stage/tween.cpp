#include "stage/tween.h"

#include <algorithm>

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

void Tween::pause() {
    if (state_ != State::Running || !engine_) return;
    elapsedMs_ = engine_->sched_.now() - startMs_;
    state_ = State::Paused;
}

void Tween::resume() {
    if (state_ != State::Paused || !engine_) return;
    startMs_ = engine_->sched_.now() - elapsedMs_;
    state_ = State::Running;
}

void Tween::restart() {
    if (!engine_) return;
    auto node = node_.lock();
    if (!node) return;
    startMs_ = engine_->sched_.now();
    elapsedMs_ = 0;
    state_ = State::Running;
    engine_->adopt(shared_from_this());
    writeProp(*node, prop_, begin_);
}

void Tween::stop() {
    state_ = State::Done;
}

TweenEngine::TweenEngine(Scheduler& s)
    : sched_(s), frame_(s.onFrame([this] { step(); }, [this] { return moving(); })) {}

bool TweenEngine::moving() const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [](const auto& t) { return t->state_ == Tween::State::Running; });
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
    adopt(t);
    writeProp(*node, prop, begin);
    return t;
}

void TweenEngine::adopt(const std::shared_ptr<Tween>& t) {
    const auto node = t->node_.lock();
    for (auto& other : tweens_) {
        if (other != t && other->prop_ == t->prop_ && other->node_.lock() == node)
            other->state_ = Tween::State::Done;
    }
    if (std::find(tweens_.begin(), tweens_.end(), t) == tweens_.end()) tweens_.push_back(t);
}

std::shared_ptr<Tween> TweenEngine::to(const Node::Ptr& node, Prop prop, double finish, double seconds,
                                       Ease ease, std::function<void()> onDone) {
    return tween(node, prop, ease, readProp(*node, prop), finish, seconds, std::move(onDone));
}

void TweenEngine::stopAll(const Node& node) {
    for (auto& t : tweens_) {
        if (t->node_.lock().get() == &node) t->state_ = Tween::State::Done;
    }
}

void TweenEngine::step() {
    const double now = sched_.now();
    // Tweens made by completions start stepping on the next frame.
    const auto snapshot = tweens_;
    for (const auto& t : snapshot) {
        if (t->state_ != Tween::State::Running) continue;
        auto node = t->node_.lock();
        if (!node) {
            t->state_ = Tween::State::Done;
            continue;
        }
        const double elapsed = std::min(now - t->startMs_, t->durationMs_);
        writeProp(*node, t->prop_,
                  ease(t->ease_, elapsed, t->begin_, t->finish_ - t->begin_, t->durationMs_));
        if (elapsed >= t->durationMs_) {
            t->state_ = Tween::State::Done;
            if (t->done_) t->done_();
        }
    }
    std::erase_if(tweens_, [](const auto& t) { return t->state_ == Tween::State::Done; });
}

}  // namespace stage
