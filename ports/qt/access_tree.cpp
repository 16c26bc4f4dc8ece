#include "ports/qt/access_tree.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "stage/text_field.h"
#include "stage/touch.h"

namespace qtport {

namespace {

stage::Rect intersect(const stage::Rect& a, const stage::Rect& b) {
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const double r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (r <= x || btm <= y) return {};
    return {x, y, r - x, btm - y};
}

// Roles whose node is read as one thing: what is inside it only adds to its name.
bool leaf(stage::Role r) {
    return r == stage::Role::Button || r == stage::Role::ListItem || r == stage::Role::Link ||
           r == stage::Role::Heading || r == stage::Role::Text || r == stage::Role::Slide ||
           r == stage::Role::CheckBox || r == stage::Role::Alert || r == stage::Role::Image;
}

}  // namespace

AccessTree::AccessTree(stage::Node& top, double widthPx, double heightPx,
                       std::function<bool(stage::Point)> coveredByView)
    : top_(top), screen_{0, 0, widthPx, heightPx}, coveredByView_(std::move(coveredByView)) {}

stage::Role AccessTree::roleOf(const stage::Node& n) {
    // A message line with nothing to say is not there.
    if (n.access().role == stage::Role::Alert && stage::accessibleName(n).empty()) return stage::Role::None;
    if (n.access().role != stage::Role::None) return n.access().role;
    if (const auto* t = dynamic_cast<const stage::TextField*>(&n); t && !t->text().empty()) {
        return stage::Role::Text;
    }
    return stage::Role::None;
}

void AccessTree::collect(const stage::Node& n, bool leafRole, std::vector<stage::Node*>& out) const {
    for (const auto& c : n.children()) {
        if (!c->visible()) continue;
        const stage::Role r = roleOf(*c);
        if (r != stage::Role::None &&
            !(leafRole && r == stage::Role::Text && c->access().role == stage::Role::None)) {
            out.push_back(c.get());
        } else if (r == stage::Role::None) {
            collect(*c, leafRole, out);
        }
    }
}

std::vector<stage::Node*> AccessTree::children(const stage::Node& n) const {
    std::vector<stage::Node*> out;
    const bool isTop = &n == &top_;
    collect(n, !isTop && leaf(roleOf(n)), out);
    order(out, isTop);
    return out;
}

stage::Node* AccessTree::parentOf(const stage::Node& n) const {
    for (stage::Node* p = n.parent(); p && p != &top_; p = p->parent()) {
        if (p->access().role != stage::Role::None) return p;
    }
    return nullptr;
}

bool AccessTree::exposed(const stage::Node& n) const {
    const stage::Node* last = &n;
    for (const stage::Node* p = &n; p; p = p->parent()) {
        if (!p->visible()) return false;
        last = p;
    }
    return last == &top_;
}

stage::Rect AccessTree::bounds(const stage::Node& n) const {
    return n.matrixToRoot().mapBounds(n.localBounds());
}

stage::Rect AccessTree::visibleRect(const stage::Node& n) const {
    stage::Rect r = intersect(bounds(n), screen_);
    for (const stage::Node* p = n.parent(); p && !r.empty(); p = p->parent()) {
        if (p->clip()) r = intersect(r, p->matrixToRoot().mapBounds(*p->clip()));
    }
    return r;
}

std::optional<stage::Point> AccessTree::tapPoint(const stage::Node& n) const {
    if (!exposed(n)) return std::nullopt;
    const stage::Rect r = visibleRect(n);
    if (r.empty()) return std::nullopt;
    const stage::Point centre{r.x + r.width / 2, r.y + r.height / 2};
    if (coveredByView_ && coveredByView_(centre)) return std::nullopt;
    const stage::Node* hit = stage::hitTest(top_, centre);
    // Nothing there takes touches, or the touch goes to the node itself, inside it or to what holds it.
    if (hit && !n.contains(*hit) && !hit->contains(n)) return std::nullopt;
    return centre;
}

// Reading order: top to bottom in bands of 8 pixels, then left to right. The top level goes by what
// is on the screen (a scrolled list starts where it shows); inside, by the nodes' own places.
void AccessTree::order(std::vector<stage::Node*>& nodes, bool byVisibleCentre) const {
    auto key = [&](const stage::Node* n) {
        stage::Rect r = byVisibleCentre ? visibleRect(*n) : stage::Rect{};
        if (r.empty()) r = bounds(*n);
        const double y = byVisibleCentre ? r.y + r.height / 2 : r.y;
        return std::pair{std::floor(y / 8), r.x};
    };
    std::vector<std::pair<std::pair<double, double>, stage::Node*>> keyed;
    keyed.reserve(nodes.size());
    for (auto* n : nodes) keyed.emplace_back(key(n), n);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i] = keyed[i].second;
}

stage::Node* AccessTree::scroller(const stage::Node& n) const {
    for (stage::Node* p = n.parent(); p && p != &top_; p = p->parent()) {
        if (p->access().scrollIntoView) return p;
    }
    return nullptr;
}

// Out of sight only because its list is scrolled: the list shows, and no clip inside the list cuts
// the node away.
bool AccessTree::reachable(const stage::Node& n) const {
    if (showing(n)) return true;
    stage::Node* list = scroller(n);
    if (!list || !showing(*list) || !exposed(n)) return false;
    stage::Rect r = bounds(n);
    for (const stage::Node* p = n.parent(); p && p != list && !r.empty(); p = p->parent()) {
        if (p->clip()) r = intersect(r, p->matrixToRoot().mapBounds(*p->clip()));
    }
    return !r.empty();
}

bool AccessTree::focusable(const stage::Node& n) const {
    return stage::actionable(n.access().role) && reachable(n);
}

void AccessTree::focusables(const stage::Node& n, std::vector<stage::Node*>& out) const {
    for (stage::Node* c : children(n)) {
        // What can be tapped inside something that can be tapped is the same stop.
        if (stage::actionable(c->access().role)) {
            if (reachable(*c)) out.push_back(c);
        } else {
            focusables(*c, out);
        }
    }
}

std::vector<stage::Node*> AccessTree::focusOrder() const {
    std::vector<stage::Node*> out;
    focusables(top_, out);
    return out;
}

}  // namespace qtport
