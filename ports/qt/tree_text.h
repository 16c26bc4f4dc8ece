#pragma once

#include <string>
#include <vector>

#include "stage/node.h"

namespace qtport {

// The visible part of a display tree as text, one node a line, indented by depth: name, kind,
// position in the parent, scale and opacity when not plain, and the text of text fields.
[[nodiscard]] std::vector<std::string> describeTree(const stage::Node& top);

}  // namespace qtport
