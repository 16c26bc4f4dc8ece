#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stage/geometry.h"

namespace stage {

class Node;

// Where the display changed since the last look, so that a port redraws only that. A node is noted
// just before its first change of a round: the area it covered then goes in at once, and the area
// it covers at the end of the round when the round is taken. Only what shows counts: an area is cut
// to the clips above the node, and the parts that opaque nodes drawn over it cover at the end of
// the round are left out.
class DamageLog {
  public:
    explicit DamageLog(Rect whole) : whole_(whole) {}
    void note(const Node& n);
    // The areas of this round in whole stage pixels, at most kMaxRects rectangles; empty when
    // nothing changed.
    [[nodiscard]] std::vector<Rect> take();
    [[nodiscard]] std::uint64_t round() const { return round_; }

    static constexpr std::size_t kMaxRects = 16;
    // Drawing an area costs a walk of the tree besides its pixels: two areas whose bounding box
    // adds fewer pixels than this to what they cover are drawn as one.
    static constexpr double kAreaCostPx = 32 * 32;

  private:
    // A node's area as noted, and where it stood in the tree then.
    struct Noted {
        Rect area;
        std::weak_ptr<const Node> node;
        const Node* parent = nullptr;
        std::size_t index = 0;
    };
    [[nodiscard]] Rect areaOf(const Node& n) const;
    Rect whole_;
    std::uint64_t round_ = 1;
    std::vector<Noted> noted_;
};

}  // namespace stage
