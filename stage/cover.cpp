#include "stage/cover.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stage/node.h"

namespace stage {

namespace {

// Axis-aligned only: a turned cover is not worth the geometry.
bool straight(const Matrix3& m) {
    return m.isAffine() && m.m12 == 0 && m.m21 == 0;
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

// A layer drawn translucent, into a cached bitmap or turned in depth lets its lower layers show
// through what lies over them inside it.
bool drawnPlain(const Node& n) {
    return n.visible() && n.alpha() >= 1 && !n.cacheAsBitmap() && n.rotationY() == 0;
}

// The areas inside r that something in s's subtree paints opaquely, in whole stage pixels.
void collectCovers(const Node& s, const Level& parent, const Rect& r, std::vector<Rect>& out) {
    if (!drawnPlain(s)) return;
    Level here{s.localMatrix().then(parent.toStage), parent.clip};
    if (!straight(here.toStage)) return;
    // Nothing below a node paints outside its bounds.
    if (here.toStage.mapBounds(s.localBounds()).intersected(r).empty()) return;
    if (s.clip()) {
        here.clip = here.clip.intersected(here.toStage.mapBounds(*s.clip()));
        if (here.clip.intersected(r).empty()) return;
    }
    if (const auto own = s.opaqueArea()) {
        const Rect c = fullPixels(here.toStage.mapBounds(*own).intersected(here.clip)).intersected(r);
        if (!c.empty()) out.push_back(c);
    }
    for (const auto& c : s.children()) collectCovers(*c, here, r, out);
}

// p without c, as up to four rectangles: the bands above and below c, and the parts beside it.
void cutAway(const Rect& p, const Rect& c, std::vector<Rect>& out) {
    const Rect i = p.intersected(c);
    if (i.empty()) {
        out.push_back(p);
        return;
    }
    const auto keep = [&](double l, double t, double r, double b) {
        if (r > l && b > t) out.push_back({l, t, r - l, b - t});
    };
    keep(p.x, p.y, p.right(), i.y);
    keep(p.x, i.bottom(), p.right(), p.bottom());
    keep(p.x, i.y, i.x, i.bottom());
    keep(i.right(), i.y, p.right(), i.bottom());
}

}  // namespace

std::vector<Rect> shownParts(const Node& n, const Rect& r) {
    if (r.empty()) return {};
    std::vector<const Node*> chain;
    for (const Node* p = &n; p; p = p->parent()) chain.push_back(p);
    constexpr double kFar = std::numeric_limits<double>::max() / 4;
    Level level{Matrix3{}, Rect{-kFar, -kFar, 2 * kFar, 2 * kFar}};
    std::vector<Rect> covers;
    // From the top down: what is added at a higher level lies over more.
    for (std::size_t i = chain.size() - 1; i >= 1; --i) {
        const Node& parent = *chain[i];
        const Node* child = chain[i - 1];
        if (!drawnPlain(parent)) break;
        level.toStage = parent.localMatrix().then(level.toStage);
        if (!straight(level.toStage)) break;
        if (parent.clip()) level.clip = level.clip.intersected(level.toStage.mapBounds(*parent.clip()));
        bool after = false;
        for (const auto& s : parent.children()) {
            if (after) collectCovers(*s, level, r, covers);
            after = after || s.get() == child;
        }
    }
    // The largest first: they take the most away in the fewest cuts.
    std::sort(covers.begin(), covers.end(), [](const Rect& a, const Rect& b) { return a.area() > b.area(); });
    // Past a few parts, a finer cut costs more to draw than the pixels it saves.
    constexpr std::size_t kMaxParts = 8;
    std::vector<Rect> parts{r};
    std::vector<Rect> next;
    for (const Rect& c : covers) {
        next.clear();
        for (const Rect& p : parts) cutAway(p, c, next);
        if (next.size() <= kMaxParts) parts.swap(next);
        if (parts.empty()) break;
    }
    return parts;
}

}  // namespace stage
