#pragma once

#include "stage/image.h"
#include "stage/node.h"
#include "state/orientation.h"

namespace news {

// The landscape views are laid out `schermhoog` wide and 320 high and turned onto the portrait
// canvas: a quarter turn clockwise with their origin at the top right for the left side, a quarter
// turn back with it at the bottom left for the right side.
void draaiNaar(stage::Node& view, state::Houding side, double schermhoog);

// Scales `holder`, which holds `image` at its origin, so that the picture covers the whole
// landscape area from its top left corner; what reaches beyond it is cut off by the clip.
void coverFit(stage::Node& holder, const stage::Image& image, double schermhoog);

inline constexpr double kLandscapeHeight = 320;

}  // namespace news
