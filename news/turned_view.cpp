/*
 * Turns the landscape views onto the portrait canvas and scales pictures to cover them.
 */
#include "news/turned_view.h"

#include "news/item_rows.h"

namespace news {

void draaiNaar(stage::Node& view, state::Houding side, double schermhoog) {
    if (side == state::Houding::rechts) {
        view.setRotation(-90);
        // The offset brings the turned view back onto the canvas: local (x, y) lands on (y,
        // schermhoog - x).
        view.setPos(0, schermhoog);
    } else {
        view.setRotation(90);
        view.setPos(kLandscapeHeight, 0);
    }
}

void coverFit(stage::Node& holder, const stage::Image& image, double schermhoog) {
    holder.setScale(coverScale(image.width, image.height, schermhoog, kLandscapeHeight));
}

}  // namespace news
