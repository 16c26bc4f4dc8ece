/*
 * Works out how a turned photo covers a frame, builds the node tree for it and renders that tree
 * to JPEG. frameFor does the arithmetic, placePhoto applies its result to a holder, and frameJpeg
 * puts both on a white ground in a temporary frame.
 */
#include "modules/photo_framing.h"

#include "stage/picture.h"
#include "stage/shape.h"

namespace modules {

Framing frameFor(int width, int height, int degrees, double frameWidth, double frameHeight) {
    Framing f;
    f.rotation = degrees;
    const double w = width, h = height;
    // Turning about the top left corner swings the photo to negative coordinates, and picX and
    // picY bring it back: at 90 degrees it spans -h to 0 across, so it moves right by h.
    switch (degrees) {
        case 90:
            f.picX = h;
            break;
        case 180:
            f.picX = w;
            f.picY = h;
            break;
        case 270:
            f.picY = w;
            break;
        default:
            f.rotation = 0;
    }
    const bool quarter = degrees == 90 || degrees == 270;
    const double turnedW = quarter ? h : w;
    const double turnedH = quarter ? w : h;
    // An empty photo keeps scale 1, as the divisions below need sizes above zero.
    if (turnedW <= 0 || turnedH <= 0) return f;
    // The side with the smaller ratio sets the scale, so the other overflows and is centred. A 400
    // x 300 photo turned 90 degrees in a 200 x 200 frame gives 300 x 400, scale 0.667 and holderY
    // -33.3.
    if (turnedW / frameWidth < turnedH / frameHeight) {
        f.scale = frameWidth / turnedW;
        f.holderY = -(turnedH * f.scale - frameHeight) / 2;
    } else {
        f.scale = frameHeight / turnedH;
        f.holderX = -(turnedW * f.scale - frameWidth) / 2;
    }
    return f;
}

void backWithWhite(stage::Node& frame, const stage::Rect& area) {
    if (frame.child("wit")) return;
    auto white = stage::Shape::make("wit");
    white->add({stage::RectCmd{area}, stage::Paint::filled(0xFFFFFFFF)});
    const auto& kids = frame.children();
    std::size_t at = kids.size();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Inserting at the holder's own index pushes the holder one place up, above the white.
        if (kids[i]->name() == "mcImg") at = i;
    }
    frame.addChildAt(white, at);
}

void placePhoto(stage::Node& holder, const stage::Image& photo, const Framing& f) {
    holder.removeAllChildren();
    auto pic = stage::Picture::make(photo, "pic");
    pic->setSmoothing(true);
    pic->setRotation(f.rotation);
    pic->setPos(f.picX, f.picY);
    holder.addChild(pic);
    holder.setScale(f.scale);
    holder.setPos(f.holderX, f.holderY);
}

std::string frameJpeg(const platform::ImageCodec& codec, const stage::Image& photo, const Framing& f,
                      int frameWidth, int frameHeight, int quality) {
    const stage::Rect area{0, 0, static_cast<double>(frameWidth), static_cast<double>(frameHeight)};
    auto frame = stage::Node::make("frame");
    frame->setClip(area);
    backWithWhite(*frame, area);
    auto holder = stage::Node::make("mcImg");
    placePhoto(*holder, photo, f);
    frame->addChild(holder);
    return codec.encodeJpeg(codec.draw(*frame, frameWidth, frameHeight), quality);
}

}  // namespace modules
