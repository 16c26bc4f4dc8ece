#pragma once

#include "stage/geometry.h"

namespace stage {

class Node;

// Whether the area r (stage pixels) lies wholly under one opaque node drawn after n, so that a
// change of n there shows nowhere.
[[nodiscard]] bool hiddenAbove(const Node& n, const Rect& r);

}  // namespace stage
