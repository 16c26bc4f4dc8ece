#include "stage/damage.h"

#include <cmath>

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

Rect DamageLog::areaOf(const Node& n) const {
    const Matrix3 m = n.matrixToRoot();
    // A turned plane is drawn with perspective: its bounds are not worth working out.
    const Rect r = m.isAffine() ? m.mapBounds(n.localBounds()) : whole_;
    const bool finite =
        std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    return pixelsAround(finite ? r : whole_, whole_);
}

std::vector<Rect> DamageLog::take() {
    std::vector<Rect> out;
    for (const auto& e : noted_) {
        const auto n = e.node.lock();
        const bool shown = n && n->damageLog(true) == this;
        // The area it had is hidden now only if it still stands where it stood: moved in the tree,
        // it may have been over what covers that area now.
        const bool samePlace = shown && n->parent() == e.parent && indexIn(*n) == e.index;
        if (!e.area.empty() && !(samePlace && hiddenAbove(*n, e.area))) out.push_back(e.area);
        if (!shown) continue;
        const Rect now = areaOf(*n);
        if (!now.empty() && !hiddenAbove(*n, now)) out.push_back(now);
    }
    noted_.clear();
    ++round_;
    if (out.size() > kMaxRects) {
        Rect all;
        for (const auto& r : out) all = all.united(r);
        out = {all};
    }
    return out;
}

}  // namespace stage
