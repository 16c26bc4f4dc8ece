/*
 * Shows a ring, a failure message or neither in the area set by place(). failed() counts the
 * failure and starts a Delay that calls retry_; loading() keeps that count and loaded() clears it,
 * so the pauses grow over failures in a row. Without a parent_, loading() shows no ring and
 * failed() counts but plans no try.
 */
#include "news/load_state.h"

#include <algorithm>

#include "stage/text_field.h"
#include "stage/touch.h"

namespace news {

namespace {
constexpr double kFirstPauseMs = 2000;
constexpr double kLongestPauseMs = 60000;
}  // namespace

LoadState::LoadState(stage::Scheduler& scheduler, stage::Library& library, state::LaderOps& lader,
                     std::function<void()> retry)
    : scheduler_(scheduler), library_(library), lader_(lader), retry_(std::move(retry)) {}

LoadState::~LoadState() {
    removeMessage();
}

double LoadState::pauseMs(int failures) {
    double pause = kFirstPauseMs;
    // Doubling stops once the limit is reached, so a long row of failures cannot run away: 5
    // failures give 32000, 6 reach 64000 and are cut to 60000.
    for (int i = 1; i < failures && pause < kLongestPauseMs; ++i) pause *= 2;
    return std::min(pause, kLongestPauseMs);
}

void LoadState::place(stage::Node::Ptr parent, const stage::Rect& area, const stage::Node* ringIn) {
    parent_ = std::move(parent);
    area_ = area;
    ringIn_ = ringIn;
}

void LoadState::removeMessage() {
    opnieuw_.disconnect();
    if (bericht_) bericht_->removeFromParent();
    bericht_.reset();
}

void LoadState::loading() {
    // A try still waiting is dropped, since this load takes its place.
    next_.cancel();
    removeMessage();
    if (parent_) {
        lader_.startlader(ringIn_ ? *ringIn_ : *parent_, area_);
        ring_ = true;
    }
}

void LoadState::failed(const std::string& message) {
    if (ring_) lader_.stoplader();
    ring_ = false;
    removeMessage();
    ++failures_;
    if (!parent_) return;
    bericht_ = library_.make("laadfout");
    if (auto vlak = bericht_->child("vlak")) {
        // The message's origin lies in the middle of the area, so for a width of 300 this runs
        // from -150 to 150.
        vlak->setPos(-area_.width / 2, -area_.height / 2);
        vlak->setWidth(area_.width);
        vlak->setHeight(area_.height);
    }
    if (auto t = bericht_->childAs<stage::TextField>("tekst_txt")) t->setText(message);
    bericht_->setPos(area_.x + area_.width / 2, area_.y + area_.height / 2);
    parent_->addChild(bericht_);
    // The try runs as an event of its own: it takes this message away, button and all.
    opnieuw_ =
        stage::onRelease(*bericht_, "opnieuw_btn", [this] { next_ = stage::Delay(scheduler_, 0, retry_); });
    next_ = stage::Delay(scheduler_, pauseMs(failures_), retry_);
}

void LoadState::loaded() {
    next_.cancel();
    removeMessage();
    if (ring_) lader_.stoplader();
    ring_ = false;
    failures_ = 0;
}

}  // namespace news
