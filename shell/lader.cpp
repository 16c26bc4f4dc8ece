#include "shell/appbasis.h"
#include "shell/run.h"

namespace shell {

namespace {
// Larger than in the corner: it stands alone in the middle of an empty screen.
constexpr double kInAreaScale = 0.35;
}  // namespace

void appbasis::startlader() {
    auto spinner = laadding();
    if (!spinner) return;
    if (lader_.ladernu) root_->removeChild(*spinner);
    root_->addChild(spinner);  // topmost: above everything shown so far
    lader_.ladernu = true;
    spinner->setScale(0.25);
    spinner->setX(305);
    spinner->setMouseEnabled(false);
    spinner->setMouseChildren(false);
    spinner->setY(lader_.laderboven ? 15 : canvas_.schermhoog - 15);
}

void appbasis::startladerIn(const stage::Node& in, const stage::Rect& area) {
    startlader();
    auto spinner = laadding();
    if (!spinner) return;
    const auto at =
        root_->globalToLocal(in.localToGlobal({area.x + area.width / 2, area.y + area.height / 2}));
    spinner->setScale(kInAreaScale);
    spinner->setPos(at.x, at.y);
}

void appbasis::stoplader() {
    lader_.laderboven = false;
    if (!lader_.ladernu) return;
    if (auto spinner = laadding()) spinner->removeFromParent();
    lader_.ladernu = false;
}

// The bar only grows during the first build after a start.
void appbasis::vplader(int n) {
    if (lader_.gestart || !run_->startlogo) return;
    if (auto balk = run_->startlogo->find("lader.balk"))
        stage().tweens().to(balk, stage::Prop::Width, 60.0 * n, 0.8);
}

}  // namespace shell
