#pragma once

#include <vector>

#include "stage/geometry.h"

namespace stage {

class Node;

// The parts of r (whole stage pixels) that no opaque node drawn after n covers, so that a change
// of n shows only there: r itself, r cut into a few rectangles, or nothing. Only the whole pixels
// of a cover count: its antialiased edges let what lies under them show.
[[nodiscard]] std::vector<Rect> shownParts(const Node& n, const Rect& r);

}  // namespace stage
