#include "stage/damage.h"

#include <cmath>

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

}  // namespace

void DamageLog::note(const Node& n) {
    if (n.notedIn_ == round_) return;
    n.notedIn_ = round_;
    add(n);
    nodes_.push_back(n.weak_from_this());
}

void DamageLog::add(const Node& n) {
    const Matrix3 m = n.matrixToRoot();
    // A turned plane is drawn with perspective: its bounds are not worth working out.
    const Rect r = m.isAffine() ? m.mapBounds(n.localBounds()) : whole_;
    const bool finite =
        std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    const Rect px = pixelsAround(finite ? r : whole_, whole_);
    if (!px.empty()) rects_.push_back(px);
}

std::vector<Rect> DamageLog::take() {
    for (const auto& w : nodes_) {
        const auto n = w.lock();
        if (n && n->damageLog(true) == this) add(*n);
    }
    nodes_.clear();
    ++round_;
    std::vector<Rect> out = std::move(rects_);
    rects_.clear();
    if (out.size() > kMaxRects) {
        Rect all;
        for (const auto& r : out) all = all.united(r);
        out = {all};
    }
    return out;
}

}  // namespace stage
