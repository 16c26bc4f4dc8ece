#pragma once

#include <functional>
#include <string_view>

#include "stage/node.h"
#include "stage/signal.h"

namespace stage {

// The node that takes a touch at a point in stage pixels, or null. Honours visible, mouseEnabled
// and mouseChildren; a hit on a shape or picture goes to its nearest container that takes touches.
[[nodiscard]] Node* hitTest(Node& top, Point stagePos);

// Calls fn when a finger lifts on the node at `path` below `parent` (a press for `onPress`). No
// such node is a fault of the artwork: debug builds throw std::logic_error naming the path, a
// release build writes it to stderr and returns an empty connection. The connection ends when the
// handle goes.
[[nodiscard]] ScopedConnection onRelease(const Node& parent, std::string_view path, std::function<void()> fn);
[[nodiscard]] ScopedConnection onPress(const Node& parent, std::string_view path, std::function<void()> fn);

// Routes presses and releases to the node under the finger (bubbling to its ancestors) and tells
// "release anywhere" listeners about every release. Keeps the finger position.
class TouchRouter {
  public:
    explicit TouchRouter(Node& top) : top_(top) {}
    void press(Point stagePos);
    void move(Point stagePos);
    void release(Point stagePos);

    [[nodiscard]] Point finger() const { return finger_; }
    [[nodiscard]] bool down() const { return down_; }
    Signal<const TouchEvent&>& releasedAnywhere() { return releasedAnywhere_; }
    Signal<const TouchEvent&>& pressedAnywhere() { return pressedAnywhere_; }

  private:
    Node& top_;
    Point finger_;
    bool down_ = false;
    Signal<const TouchEvent&> releasedAnywhere_;
    Signal<const TouchEvent&> pressedAnywhere_;
};

}  // namespace stage
