#include "stage/cover.h"

#include <cmath>
#include <limits>
#include <vector>

#include "stage/node.h"

namespace stage {

namespace {

// Axis-aligned only: a turned cover is not worth the geometry.
bool straight(const Matrix3& m) {
    return m.isAffine() && m.m12 == 0 && m.m21 == 0;
}

bool holds(const Rect& outer, const Rect& r) {
    return outer.x <= r.x && outer.y <= r.y && outer.right() >= r.right() && outer.bottom() >= r.bottom();
}

Rect intersect(const Rect& a, const Rect& b) {
    const double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    const double r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    return r > l && btm > t ? Rect{l, t, r - l, btm - t} : Rect{};
}

// The whole pixels a filled rectangle paints fully: its antialiased edges let the layer under show.
Rect fullPixels(const Rect& r) {
    const double l = std::ceil(r.x), t = std::ceil(r.y);
    const double rr = std::floor(r.right()), b = std::floor(r.bottom());
    return rr > l && b > t ? Rect{l, t, rr - l, b - t} : Rect{};
}

struct Level {
    Matrix3 toStage;  // the node's own space to stage pixels
    Rect clip;        // what the clips above let through, in stage pixels
};

// Whether something in s's subtree paints all of r opaquely.
bool covers(const Node& s, const Level& parent, const Rect& r) {
    if (!s.visible() || s.alpha() < 1 || s.rotationY() != 0 || s.cacheAsBitmap()) return false;
    Level here{s.localMatrix().then(parent.toStage), parent.clip};
    if (!straight(here.toStage)) return false;
    // Nothing below a node paints outside its bounds.
    if (!holds(here.toStage.mapBounds(s.localBounds()), r)) return false;
    if (s.clip()) {
        here.clip = intersect(here.clip, here.toStage.mapBounds(*s.clip()));
        if (!holds(here.clip, r)) return false;
    }
    if (const auto own = s.opaqueArea();
        own && holds(intersect(fullPixels(here.toStage.mapBounds(*own)), here.clip), r))
        return true;
    for (const auto& c : s.children()) {
        if (covers(*c, here, r)) return true;
    }
    return false;
}

}  // namespace

bool hiddenAbove(const Node& n, const Rect& r) {
    if (r.empty()) return true;
    std::vector<const Node*> chain;
    for (const Node* p = &n; p; p = p->parent()) chain.push_back(p);
    constexpr double kFar = std::numeric_limits<double>::max() / 4;
    Level level{Matrix3{}, Rect{-kFar, -kFar, 2 * kFar, 2 * kFar}};
    // From the top down: what is added at a higher level lies over more.
    for (std::size_t i = chain.size() - 1; i >= 1; --i) {
        const Node& parent = *chain[i];
        const Node* child = chain[i - 1];
        // A layer drawn translucent, into a cached bitmap or turned in depth lets its lower
        // layers show through what lies over them inside it.
        if (!parent.visible() || parent.alpha() < 1 || parent.cacheAsBitmap() || parent.rotationY() != 0)
            return false;
        level.toStage = parent.localMatrix().then(level.toStage);
        if (!straight(level.toStage)) return false;
        if (parent.clip()) level.clip = intersect(level.clip, level.toStage.mapBounds(*parent.clip()));
        bool after = false;
        for (const auto& s : parent.children()) {
            if (after && covers(*s, level, r)) return true;
            after = after || s.get() == child;
        }
    }
    return false;
}

}  // namespace stage
