/*
 * Collects drawing commands and updates their joint bounds and largest opaque rectangle as each is
 * added, so neither needs a walk over the list later. Both are reset together with the commands in
 * clear().
 */
#include "stage/shape.h"

namespace stage {

Shape::Ptr Shape::make(std::string name) {
    return std::make_shared<Shape>(std::move(name));
}

namespace {

Rect geometryBounds(const DrawCmd& c) {
    struct Visitor {
        Rect operator()(const RectCmd& r) const { return r.rect; }
        Rect operator()(const EllipseCmd& e) const { return e.rect; }
        Rect operator()(const ArcCmd& a) const { return a.rect; }
        Rect operator()(const PolyCmd& p) const {
            if (p.points.empty()) return {};
            // Starts from the first point, since starting from zero would pull the origin into the
            // bounds.
            double l = p.points[0].x, t = p.points[0].y, r = l, b = t;
            for (const auto& pt : p.points) {
                l = std::min(l, pt.x);
                t = std::min(t, pt.y);
                r = std::max(r, pt.x);
                b = std::max(b, pt.y);
            }
            // A straight line still has an area to touch and to draw.
            return {l, t, std::max(r - l, 1e-6), std::max(b - t, 1e-6)};
        }
    };
    Rect r = std::visit(Visitor{}, c.geometry);
    if (c.paint.stroke) {
        // A stroke lies half outside the outline: width 4 around a 10 by 10 rectangle at 0 gives
        // -2, -2, 14, 14.
        const double h = c.paint.strokeWidth / 2;
        r = {r.x - h, r.y - h, r.width + 2 * h, r.height + 2 * h};
    }
    return r;
}

}  // namespace

void Shape::add(DrawCmd cmd) {
    aboutToChange();
    bounds_ = bounds_.united(geometryBounds(cmd));
    const auto* r = std::get_if<RectCmd>(&cmd.geometry);
    // Rounded corners or an alpha below 0xFF in the top byte would let things beneath show
    // through. On equal areas the earlier rectangle stays.
    if (r && r->radius <= 0 && cmd.paint.fill && (*cmd.paint.fill >> 24) == 0xFF && !r->rect.empty() &&
        (!opaque_ || r->rect.width * r->rect.height > opaque_->width * opaque_->height))
        opaque_ = r->rect;
    commands_.push_back(std::move(cmd));
    contentChanged();
}

void Shape::clear() {
    aboutToChange();
    commands_.clear();
    bounds_ = {};
    opaque_.reset();
    contentChanged();
}

}  // namespace stage
