#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stage/geometry.h"

namespace stage {

class Node;

// Where the display changed since the last look, so that a port redraws only that. A node is noted
// just before its first change of a round: the area it covered then goes in at once, and the area
// it covers at the end of the round when the round is taken. An area that an opaque node drawn
// over the changed one covers at the end of the round is left out: nothing of the change shows.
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
