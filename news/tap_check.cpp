#include "news/tap_check.h"

#include <utility>

#include "news/finger.h"
#include "shell/appbasis.h"

namespace news {

TapCheck::TapCheck(shell::appbasis& root, std::function<bool()> listMoving)
    : root_(root), listMoving_(std::move(listMoving)) {}

bool TapCheck::start(stage::Node::Ptr highlight, stage::Node::Ptr row, double fingerY) {
    if ((listMoving_ && listMoving_()) || root_.nav().Alklik) return false;
    stop();
    lijstobject = std::move(highlight);
    row_ = std::move(row);
    if (row_) row_->setCacheAsBitmap(false);
    if (lijstobject) lijstobject->setVisible(true);
    vingerstart = fingerY;
    sleep = "nee";
    taken_ = true;
    running_ = true;
    frame_ = root_.stage().scheduler().onFrame([this] { controleF(); });
    lifted_ = root_.stage().touch().releasedAnywhere().connect([this](const auto&) { fingerLifted(); });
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
    const double d = fingerOnCanvas(root_).y - vingerstart;
    if (-kBand < d && d < kBand) {
        sleep = "nee";
        return;
    }
    endPress();
    sleep = "ja";
    frame_.disconnect();
    running_ = false;
}

bool TapCheck::isTap(const stage::Node& row) const {
    return taken_ && row_.get() == &row && sleep == "nee" && !root_.nav().Alklik;
}

void TapCheck::endPress() {
    if (lijstobject) lijstobject->setVisible(false);
    if (row_) row_->setCacheAsBitmap(true);
}

// A release that opened nothing (off the row, or not handled) must not leave the highlight on.
void TapCheck::fingerLifted() {
    const bool opened = root_.nav().Alklik;
    stop();
    if (!opened) endPress();
    row_.reset();
}

}  // namespace news
