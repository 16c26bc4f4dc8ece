#include "edition/full_screen_offer.h"

#include "shell/appbasis.h"
#include "shell/helpers.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace edition {

FullScreenOffer::FullScreenOffer(shell::appbasis& root)
    : root_(root), view_(root.library().make("BAgroot")) {}

void FullScreenOffer::BAklik(int position, int nr) {
    root_.adOpent();
    BAvorigscherm_ = root_.nav().scherm;
    root_.setScherm(shell::Scherm::aanbieding);
    BAlaatst_ = nr;
    root_.endTap();
    root_.root().addChild(view_);
    if (auto achter = view_->child("achter")) achter->setWidth(root_.canvas().schermhoog);
    if (auto caption = view_->childAs<stage::TextField>("onderschrift_txt")) {
        caption->setWidth(root_.canvas().schermhoog);
        shell::autoSizeTF(*caption);
    }
    view_->setRotation(90);
    view_->setPos(320, 0);
    if (auto holder = view_->child("pic_mc")) {
        holder->removeAllChildren();
        if (auto image = beeldVoor ? beeldVoor(position) : std::nullopt) {
            auto pic = stage::Picture::make(*image, "beeld");
            pic->setSmoothing(true);
            holder->addChild(pic);
        }
        holder->setScale(root_.canvas().schermhoog / 320);
    }
    tap_ = view_->released().connect([this](const stage::TouchEvent&) { BAgterugF(); });
}

void FullScreenOffer::BAgterugF() {
    root_.setScherm(BAvorigscherm_);
    tap_.disconnect();
    view_->removeFromParent();
    root_.adSluit();
    root_.advertentieBI(BAlaatst_);
}

}  // namespace edition
