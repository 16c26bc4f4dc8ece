#include "edition/full_screen_offer.h"

#include <algorithm>
#include <cstdlib>

#include "edition/advert_name.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace edition {

FullScreenOffer::FullScreenOffer(state::NavigatieOps& nav, stage::Library& library, stage::Node& parent,
                                 const state::Canvas& canvas, FullScreenOfferHost& host)
    : nav_(nav), parent_(parent), canvas_(canvas), host_(host), view_(library.make("BAgroot")) {}

void FullScreenOffer::BAklik(int position, int nr) {
    host_.adOpent();
    BAvorigscherm_ = nav_.nav().scherm;
    nav_.setScherm(state::Scherm::aanbieding);
    BAlaatst_ = nr;
    nav_.endTap();
    parent_.addChild(view_);
    if (auto achter = view_->child("achter")) achter->setWidth(canvas_.schermhoog);
    placeCaption();
    view_->setRotation(90);
    view_->setPos(320, 0);
    if (auto holder = view_->child("pic_mc")) {
        if (auto image = host_.opgeslagenAanbieding(position))
            stage::replacePicture(*holder, std::move(*image), "beeld");
        else
            holder->removeAllChildren();
        holder->setScale(canvas_.schermhoog / 320);
        std::optional<Advert> shown;
        for (const auto& offer : host_.editie().BAad) {
            if (offer && std::atoi(offer->adnr.c_str()) == nr) shown = offer;
        }
        holder->setAccessLabel(advertName(shown));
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
    const double width = canvas_.schermhoog;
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
    nav_.setScherm(BAvorigscherm_);
    tap_.disconnect();
    view_->removeFromParent();
    host_.adSluit();
    host_.advertentieBI(BAlaatst_);
}

}  // namespace edition
