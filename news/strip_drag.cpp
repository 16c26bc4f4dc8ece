#include "news/strip_drag.h"

namespace news {

double stripFollow(double pressX, double d, double width, int pictures, double beyond) {
    const double x = pressX + d;
    const bool pastEnds = x < width - pictures * width || x > 0;
    return pastEnds ? pressX + d * beyond : x;
}

StripMove stripRelease(const StripRule& rule, const StripRelease& r) {
    const bool hasNext = r.inView < r.pictures;
    const bool hasPrevious = r.inView > 1;
    if (r.pressMs < rule.quickMs) {
        if (r.moved < -rule.flick && hasNext) return StripMove::Next;
        if (r.moved > rule.flick && hasPrevious) return StripMove::Previous;
    }
    // Past the last or before the first picture the strip only moves a fraction of the finger's
    // way, so half a picture is out of reach there; the checks keep it so for any fraction.
    if (r.x < r.rest - r.width / 2 && hasNext) return StripMove::Next;
    if (r.x > r.rest + r.width / 2 && hasPrevious) return StripMove::Previous;
    if (r.x != r.rest) return StripMove::Back;
    return StripMove::Stay;
}

}  // namespace news
