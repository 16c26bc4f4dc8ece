/*
 * Converts a pixel rectangle to Qt's whole-pixel form and to text.
 */
#include "ports/qt/native_view.h"

#include <cmath>
#include <cstdio>

namespace qtport {

// Each value rounds by itself: x 0.5 with width 10.5 becomes 1 and 11, moving the right edge from
// 11 to 12.
QRect toQRect(const platform::PixelRect& r) {
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

std::string rectText(const platform::PixelRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g,%g %gx%g", r.x, r.y, r.width, r.height);
    return buf;
}

}  // namespace qtport
