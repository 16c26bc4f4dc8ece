#include "shell/appbasis.h"

namespace shell {

void appbasis::startlader() {
    auto spinner = laadding();
    if (!spinner) return;
    if (ladernu) root_->removeChild(*spinner);
    root_->addChild(spinner);  // topmost: above everything shown so far
    ladernu = true;
    spinner->setScale(0.25);
    spinner->setX(305);
    spinner->setMouseEnabled(false);
    spinner->setMouseChildren(false);
    spinner->setY(laderboven ? 15 : canvas_.schermhoog - 15);
}

void appbasis::stoplader() {
    laderboven = false;
    if (!ladernu) return;
    if (auto spinner = laadding()) spinner->removeFromParent();
    ladernu = false;
}

// The bar only grows during the first build after a start.
void appbasis::vplader(int n) {
    if (gestart || !startlogo_) return;
    if (auto balk = startlogo_->find("lader.balk"))
        stage().tweens().to(balk, stage::Prop::Width, 60.0 * n, 0.8);
}

}  // namespace shell
