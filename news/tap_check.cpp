/*
 * Follows one press at a time: start() hooks up a per-frame check and a release listener,
 * controleF() turns the press into a drag, and fingerLifted() clears up. A row has to ask isTap()
 * before fingerLifted() runs, because that clears taken_ and row_.
 */
#include "news/tap_check.h"

#include <utility>

namespace news {

TapCheck::TapCheck(stage::Stage& stage, Finger finger, const state::NavigatieOps& nav,
                   std::function<bool()> listMoving)
    : stage_(stage), finger_(finger), nav_(nav), listMoving_(std::move(listMoving)) {}

bool TapCheck::start(stage::Node::Ptr highlight, stage::Node::Ptr row, double fingerY) {
    if ((listMoving_ && listMoving_()) || nav_.nav().Alklik) return false;
    stop();
    lijstobject_ = std::move(highlight);
    row_ = std::move(row);
    if (row_) row_->setCacheAsBitmap(false);
    if (lijstobject_) lijstobject_->setVisible(true);
    vingerstart_ = fingerY;
    sleep_ = "nee";
    taken_ = true;
    running_ = true;
    frame_ = stage_.scheduler().onFrame([this] { controleF(); });
    lifted_ = stage_.touch().releasedAnywhere().connect([this](const auto&) { fingerLifted(); });
    return true;
}

void TapCheck::stop() {
    running_ = false;
    taken_ = false;
    frame_.disconnect();
    lifted_.disconnect();
}

void TapCheck::controleF() {
    if (!running_) return;
    const double d = finger_.onCanvas().y - vingerstart_;
    // Exactly 10 units up or down is already a drag. That is final for this press: the frame check
    // is disconnected below, so moving back does not make it a tap again. lifted_ stays connected,
    // so the release still drops row_.
    if (-kBand < d && d < kBand) {
        sleep_ = "nee";
        return;
    }
    endPress();
    sleep_ = "ja";
    frame_.disconnect();
    running_ = false;
}

// Compares node identity, so a press that began on one row is no tap on another.
bool TapCheck::isTap(const stage::Node& row) const {
    return taken_ && row_.get() == &row && sleep_ == "nee" && !nav_.nav().Alklik;
}

void TapCheck::endPress() {
    if (lijstobject_) lijstobject_->setVisible(false);
    if (row_) row_->setCacheAsBitmap(true);
}

// A release that opened nothing (off the row, or not handled) must not leave the highlight on.
void TapCheck::fingerLifted() {
    const bool opened = nav_.nav().Alklik;
    stop();
    if (!opened) endPress();
    row_.reset();
}

}  // namespace news
