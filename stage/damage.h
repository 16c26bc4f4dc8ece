#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stage/geometry.h"

namespace stage {

class Node;

// Where the display changed since the last look, so that a port redraws only that. A node is noted
// just before its first change of a round: the area it covered then goes in at once, and the area
// it covers at the end of the round when the round is taken.
class DamageLog {
  public:
    explicit DamageLog(Rect whole) : whole_(whole) {}
    void note(const Node& n);
    // The areas of this round in whole stage pixels, a few rectangles or one around them all;
    // empty when nothing changed.
    [[nodiscard]] std::vector<Rect> take();
    [[nodiscard]] std::uint64_t round() const { return round_; }

    static constexpr std::size_t kMaxRects = 16;

  private:
    void add(const Node& n);
    Rect whole_;
    std::uint64_t round_ = 1;
    std::vector<Rect> rects_;
    std::vector<std::weak_ptr<const Node>> nodes_;
};

}  // namespace stage
