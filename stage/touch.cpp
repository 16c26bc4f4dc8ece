#include "stage/touch.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace stage {

namespace {

struct Hit {
    // A hit with a null target means that something was struck but has no taker yet; an ancestor
    // may still claim it.
    bool hit = false;
    Node* target = nullptr;
};

Hit hitNode(Node& n, Point stagePos) {
    if (!n.visible()) return {};
    if (n.clip()) {
        // The clip is tested before the children, so it cuts off the whole subtree. A matrix
        // without an inverse, as with zero scale, cannot be hit.
        const auto inv = n.matrixToRoot().inverted();
        if (!inv || !n.clip()->contains(inv->map(stagePos))) return {};
    }
    const auto& kids = n.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const Hit h = hitNode(**it, stagePos);
        if (!h.hit) continue;
        if (n.mouseChildren() && h.target) return h;
        // The hit belongs to this node: a child without touches of its own, or children turned off.
        // A node that takes no touches lets it through to what lies below.
        if (n.mouseEnabled()) return {true, &n};
    }
    const Rect content = n.contentBounds();
    if (content.empty()) return {};
    const auto inv = n.matrixToRoot().inverted();
    if (!inv || !content.contains(inv->map(stagePos))) return {};
    // Reported as a hit without a taker, so that the parent's loop can claim it instead of
    // searching on below.
    if (!n.interactive()) return {true, nullptr};
    if (n.mouseEnabled()) return {true, &n};
    return {};
}

// Bubbles from the target to the top; the chain is kept alive while listeners run.
void dispatch(Node* target, Point pos, Signal<const TouchEvent&>& (Node::*signal)()) {
    // Collected before the first listener runs, so a listener that detaches a node does not cut
    // the bubbling short.
    std::vector<Node::Ptr> chain;
    for (Node* n = target; n; n = n->parent()) chain.push_back(n->shared_from_this());
    for (auto& n : chain) {
        TouchEvent e{target, n.get(), pos};
        ((*n).*signal)().notify(e);
    }
}

}  // namespace

Node* hitTest(Node& top, Point stagePos) {
    return hitNode(top, stagePos).target;
}

namespace {

// A name the artwork lacks is a fault of the build, not of the reader's phone: debug builds stop at
// once; a release build says so on stderr and the button stays dead.
ScopedConnection missing(const Node& parent, std::string_view path) {
    const std::string what = "no node \"" + std::string(path) + "\" under \"" + parent.name() + "\" to press";
#ifndef NDEBUG
    throw std::logic_error(what);
#else
    std::fprintf(stderr, "zandvoeter: %s\n", what.c_str());
    return {};
#endif
}

}  // namespace

ScopedConnection onRelease(const Node& parent, std::string_view path, std::function<void()> fn) {
    auto n = parent.find(path);
    if (!n) return missing(parent, path);
    return n->released().connect([fn = std::move(fn)](const TouchEvent&) { fn(); });
}

ScopedConnection onPress(const Node& parent, std::string_view path, std::function<void()> fn) {
    auto n = parent.find(path);
    if (!n) return missing(parent, path);
    return n->pressed().connect([fn = std::move(fn)](const TouchEvent&) { fn(); });
}

void TouchRouter::press(Point stagePos) {
    // Position and state are set before notifying, so listeners that ask finger() or down() see
    // the new values.
    finger_ = stagePos;
    down_ = true;
    Node* target = hitTest(top_, stagePos);
    pressedAnywhere_.notify(TouchEvent{target, nullptr, stagePos});
    if (target) dispatch(target, stagePos, &Node::pressed);
}

void TouchRouter::move(Point stagePos) {
    finger_ = stagePos;
}

void TouchRouter::release(Point stagePos) {
    finger_ = stagePos;
    down_ = false;
    // Tested again at the lifting point, so the target can differ from the node that was pressed.
    Node* target = hitTest(top_, stagePos);
    if (target) dispatch(target, stagePos, &Node::released);
    releasedAnywhere_.notify(TouchEvent{target, nullptr, stagePos});
}

}  // namespace stage
