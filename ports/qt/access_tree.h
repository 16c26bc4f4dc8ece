#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "stage/access.h"
#include "stage/node.h"

namespace qtport {

// How the display tree looks to assistive technology: which nodes are exposed, where they are on
// the screen, whether a tap would reach them, and the order a keyboard visits them in. Positions
// are the stage's pixels.
class AccessTree {
  public:
    // `coveredByView`: whether a native view (drawn above the canvas) lies over a point.
    AccessTree(stage::Node& top, double widthPx, double heightPx,
               std::function<bool(stage::Point)> coveredByView);

    [[nodiscard]] stage::Node* top() const { return &top_; }
    // The role a node is exposed with: its own, or Text for a text field that shows a text.
    [[nodiscard]] static stage::Role roleOf(const stage::Node& n);
    // The exposed nodes directly below n (through nodes without a role), in reading order. Rows,
    // buttons and links expose only the nodes with a role inside them, not their texts.
    [[nodiscard]] std::vector<stage::Node*> children(const stage::Node& n) const;
    // The exposed node that holds n, or null when that is the top.
    [[nodiscard]] stage::Node* parentOf(const stage::Node& n) const;
    // On the stage with itself and all its ancestors visible.
    [[nodiscard]] bool exposed(const stage::Node& n) const;
    // The node's bounds, and the part of them that is on the screen and inside every clip.
    [[nodiscard]] stage::Rect bounds(const stage::Node& n) const;
    [[nodiscard]] stage::Rect visibleRect(const stage::Node& n) const;
    // Where a tap on it lands, when a tap there would reach it (nothing drawn over it takes the touch).
    [[nodiscard]] std::optional<stage::Point> tapPoint(const stage::Node& n) const;
    [[nodiscard]] bool showing(const stage::Node& n) const { return tapPoint(n).has_value(); }
    // The nodes a keyboard visits, in reading order: what a tap reaches now, and the rows of a list
    // that scrolls which are only out of sight (the list brings them into view).
    [[nodiscard]] std::vector<stage::Node*> focusOrder() const;
    // Whether the keyboard can go to n: it can be tapped, and a tap reaches it now or once its list
    // has scrolled. Off the screen, under a clip or slid away, it cannot.
    [[nodiscard]] bool focusable(const stage::Node& n) const;
    // The nearest scrolling ancestor of n, or null.
    [[nodiscard]] stage::Node* scroller(const stage::Node& n) const;

  private:
    void collect(const stage::Node& n, bool leafRole, std::vector<stage::Node*>& out) const;
    void order(std::vector<stage::Node*>& nodes, bool byVisibleCentre) const;
    void focusables(const stage::Node& n, std::vector<stage::Node*>& out) const;
    [[nodiscard]] bool reachable(const stage::Node& n) const;

    stage::Node& top_;
    stage::Rect screen_;
    std::function<bool(stage::Point)> coveredByView_;
};

}  // namespace qtport
