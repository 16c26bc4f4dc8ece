#include "shell/loader.h"

namespace shell {

namespace {
// Larger than in the corner: it stands alone in the middle of an empty screen.
constexpr double kInAreaScale = 0.35;
}  // namespace

void Loader::beginRun(stage::Node::Ptr laadding, stage::Node::Ptr startlogo) {
    laadding_ = std::move(laadding);
    startlogo_ = std::move(startlogo);
}

void Loader::endRun() {
    stoplader();
    laadding_.reset();
    startlogo_.reset();
    lader_.gestart = false;
}

bool Loader::endSplash() {
    if (lader_.gestart) return false;
    lader_.gestart = true;
    return true;
}

void Loader::startlader() {
    if (!laadding_) return;
    if (lader_.ladernu) root_.removeChild(*laadding_);
    root_.addChild(laadding_);  // topmost: above everything shown so far
    lader_.ladernu = true;
    laadding_->setScale(0.25);
    laadding_->setX(305);
    laadding_->setMouseEnabled(false);
    laadding_->setMouseChildren(false);
    laadding_->setY(lader_.laderboven ? 15 : canvas_.schermhoog - 15);
}

void Loader::startlader(const stage::Node& in, const stage::Rect& area) {
    startlader();
    if (!laadding_) return;
    const auto at =
        root_.globalToLocal(in.localToGlobal({area.x + area.width / 2, area.y + area.height / 2}));
    laadding_->setScale(kInAreaScale);
    laadding_->setPos(at.x, at.y);
}

void Loader::stoplader() {
    lader_.laderboven = false;
    if (!lader_.ladernu) return;
    if (laadding_) laadding_->removeFromParent();
    lader_.ladernu = false;
}

// The bar only grows during the first build after a start.
void Loader::vplader(int n) {
    if (lader_.gestart || !startlogo_) return;
    if (auto balk = startlogo_->find("lader.balk"))
        stage_.tweens().to(balk, stage::Prop::Width, 60.0 * n, 0.8);
}

void Loader::keepOnTop() {
    if (laadding_ && lader_.ladernu) root_.bringToFront(*laadding_);
}

}  // namespace shell
