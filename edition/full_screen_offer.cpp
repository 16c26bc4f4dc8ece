#include "edition/full_screen_offer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "edition/advert_name.h"
#include "stage/picture.h"
#include "stage/text_field.h"

namespace edition {

FullScreenOffer::FullScreenOffer(state::NavigatieOps& nav, stage::Library& library,
                                 const platform::ImageCodec& codec, stage::Node& parent,
                                 const state::Canvas& canvas, FullScreenOfferHost& host)
    : nav_(nav),
      codec_(codec),
      parent_(parent),
      canvas_(canvas),
      host_(host),
      view_(library.make("BAgroot")) {
    if (auto caption = view_->childAs<stage::TextField>("onderschrift_txt"))
        captionSize_ = caption->style().size;
}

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
    if (auto image = pictures_ ? pictures_->opgeslagenAanbieding(position) : std::nullopt) {
        showPicture(std::move(*image));
    } else if (auto holder = view_->child("pic_mc")) {
        holder->removeAllChildren();
    }
    if (auto holder = view_->child("pic_mc")) {
        std::optional<Advert> shown;
        for (const auto& offer : host_.editie().BAad) {
            if (offer && std::atoi(offer->adnr.c_str()) == nr) shown = offer;
        }
        holder->setAccessLabel(advertName(shown));
    }
    tap_ = view_->released().connect([this](const stage::TouchEvent&) { BAgterugF(); });
}

// The picture spans the view's width of `schermhoog` units. It is drawn from a copy made once at
// the device's pixels, so that the screen shows those pixels one for one instead of stretching a
// 320-pixel picture across its length as it draws.
void FullScreenOffer::showPicture(stage::Image image) {
    auto holder = view_->child("pic_mc");
    if (!holder) return;
    const double scale = canvas_.schermhoog / 320;
    const double pixels = scale * canvas_.verhouding;
    const int w = static_cast<int>(std::lround(image.width * pixels));
    const int h = static_cast<int>(std::lround(image.height * pixels));
    if (w <= 0 || h <= 0) return;
    auto copy = stage::Node::make("kopie");
    auto source = stage::Picture::make(std::move(image), "bron");
    source->setScale(pixels);
    copy->addChild(source);
    stage::replacePicture(*holder, codec_.draw(*copy, w, h), "beeld");
    holder->setScale(1 / canvas_.verhouding);
}

// The caption goes centred in the band the picture leaves free below it; where that band is too
// low for it, it sits at the bottom of the picture instead.
void FullScreenOffer::placeCaption() {
    auto caption = view_->childAs<stage::TextField>("onderschrift_txt");
    if (!caption) return;
    constexpr double kLandscapeHigh = 320, kPictureHigh = 180;
    const double width = canvas_.schermhoog;
    const double pictureBottom = kPictureHigh * width / 320;
    const double room = std::max(0.0, kLandscapeHigh - pictureBottom);
    caption->setAlign(stage::TextAlign::Center);
    caption->setWordWrap(false);
    caption->setWidth(width);
    // As large against the view as the artwork has it against its 320 units.
    caption->setSize(captionSize_ * width / 320);
    const double high = caption->textSize().height + 2 * stage::TextField::kGutter;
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
