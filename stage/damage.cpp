#include "stage/damage.h"

#include <cmath>
#include <limits>

#include "stage/cover.h"
#include "stage/node.h"

namespace stage {

namespace {

// Whole pixels around r, with a margin for antialiased edges, inside the whole stage.
Rect pixelsAround(const Rect& r, const Rect& whole) {
    constexpr double kMargin = 2;
    const double l = std::max(whole.x, std::floor(r.x) - kMargin);
    const double t = std::max(whole.y, std::floor(r.y) - kMargin);
    const double rr = std::min(whole.right(), std::ceil(r.right()) + kMargin);
    const double b = std::min(whole.bottom(), std::ceil(r.bottom()) + kMargin);
    if (!(rr > l && b > t)) return {};
    return {l, t, rr - l, b - t};
}

// Cuts r to what the clip c lets through; false when nothing of it is left. A rectangle without
// size (a straight line) stays while it touches the clip.
bool cutTo(Rect& r, const Rect& c) {
    const double l = std::max(r.x, c.x), t = std::max(r.y, c.y);
    const double rr = std::min(r.right(), c.right()), b = std::min(r.bottom(), c.bottom());
    if (rr < l || b < t) return false;
    r = {l, t, rr - l, b - t};
    return true;
}

// What drawing r and s as one costs beyond drawing them apart, in pixels (less than 0 where they
// overlap much).
double mergeCost(const Rect& r, const Rect& s) {
    return r.united(s).area() - r.area() - s.area() - DamageLog::kAreaCostPx;
}

// Joins the cheapest pairs while that saves, or while there are more than kMaxRects. Too many
// areas to weigh pair by pair become one around them all.
void mergeAreas(std::vector<Rect>& areas) {
    constexpr std::size_t kMaxWeighed = 96;
    if (areas.size() > kMaxWeighed) {
        Rect all;
        for (const auto& r : areas) all = all.united(r);
        areas = {all};
        return;
    }
    while (areas.size() > 1) {
        double best = std::numeric_limits<double>::max();
        std::size_t bi = 0, bj = 0;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                if (const double c = mergeCost(areas[i], areas[j]); c < best) {
                    best = c;
                    bi = i;
                    bj = j;
                }
            }
        }
        if (best >= 0 && areas.size() <= DamageLog::kMaxRects) return;
        areas[bi] = areas[bi].united(areas[bj]);
        areas[bj] = areas.back();
        areas.pop_back();
    }
}

std::size_t indexIn(const Node& n) {
    const Node* p = n.parent();
    if (!p) return 0;
    const auto& kids = p->children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        if (kids[i].get() == &n) return i;
    }
    return kids.size();
}

}  // namespace

void DamageLog::note(const Node& n) {
    if (n.notedIn_ == round_) return;
    n.notedIn_ = round_;
    noted_.push_back({areaOf(n), n.weak_from_this(), n.parent(), indexIn(n)});
}

// The area a node draws in, cut to the clips above it: nothing of it shows outside them.
Rect DamageLog::areaOf(const Node& n) const {
    const Matrix3 m = n.matrixToRoot();
    // A turned plane is drawn with perspective: its bounds are not worth working out.
    Rect r = m.isAffine() ? m.mapBounds(n.localBounds()) : whole_;
    const bool finite =
        std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    if (!finite) r = whole_;
    for (const Node* p = n.parent(); p; p = p->parent()) {
        if (!p->clip()) continue;
        const Matrix3 pm = p->matrixToRoot();
        if (!pm.isAffine()) continue;
        if (!cutTo(r, pm.mapBounds(*p->clip()))) return {};
    }
    return pixelsAround(r, whole_);
}

std::vector<Rect> DamageLog::take() {
    std::vector<Rect> out;
    const auto add = [&out](const std::vector<Rect>& parts) {
        out.insert(out.end(), parts.begin(), parts.end());
    };
    for (const auto& e : noted_) {
        const auto n = e.node.lock();
        const bool shown = n && n->damageLog(true) == this;
        // The area it had is hidden now only if it still stands where it stood (shown or not):
        // moved in the tree, it may have been over what covers that area now.
        const bool samePlace =
            n && n->damageLog(false) == this && n->parent() == e.parent && indexIn(*n) == e.index;
        if (!e.area.empty()) {
            if (samePlace) {
                add(shownParts(*n, e.area));
            } else {
                out.push_back(e.area);
            }
        }
        if (!shown) continue;
        if (const Rect now = areaOf(*n); !now.empty()) add(shownParts(*n, now));
    }
    noted_.clear();
    ++round_;
    mergeAreas(out);
    return out;
}

}  // namespace stage
