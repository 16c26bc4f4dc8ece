#include "edition/full_screen_offer.h"

#include <algorithm>

#include "shell/appbasis.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace edition {

FullScreenOffer::FullScreenOffer(shell::appbasis& root)
    : root_(root), view_(root.library().make("BAgroot")) {}

void FullScreenOffer::BAklik(int position, int nr) {
    root_.adOpent();
    BAvorigscherm_ = root_.nav().scherm;
    root_.setScherm(state::Scherm::aanbieding);
    BAlaatst_ = nr;
    root_.endTap();
    root_.root().addChild(view_);
    if (auto achter = view_->child("achter")) achter->setWidth(root_.canvas().schermhoog);
    placeCaption();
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

// The caption goes centred in the band the picture leaves free below it; where that band is too
// low for the smallest readable size, it sits at the bottom of the picture instead.
void FullScreenOffer::placeCaption() {
    auto caption = view_->childAs<stage::TextField>("onderschrift_txt");
    if (!caption) return;
    constexpr double kLandscapeHigh = 320, kPictureHigh = 180;
    constexpr double kLargest = 16, kSmallest = 11;
    const double width = root_.canvas().schermhoog;
    const double pictureBottom = kPictureHigh * width / 320;
    const double room = std::max(0.0, kLandscapeHigh - pictureBottom);
    caption->setAlign(stage::TextAlign::Center);
    caption->setWordWrap(false);
    caption->setWidth(width);
    auto lineHigh = [&](double size) {
        caption->setSize(size);
        return caption->textSize().height + 2 * stage::TextField::kGutter;
    };
    double size = kLargest;
    while (size > kSmallest && lineHigh(size) > room) size -= 1;
    const double high = lineHigh(size);
    caption->setHeight(high);
    caption->setY(high <= room ? pictureBottom + (room - high) / 2 : kLandscapeHigh - high);
}

void FullScreenOffer::BAgterugF() {
    root_.setScherm(BAvorigscherm_);
    tap_.disconnect();
    view_->removeFromParent();
    root_.adSluit();
    root_.advertentieBI(BAlaatst_);
}

}  // namespace edition
