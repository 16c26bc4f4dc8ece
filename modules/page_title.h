#pragma once

#include <string>

#include "stage/node.h"

namespace modules {

// The title element of a screen's web page: the heading of the screen's title bar, so that a
// screen reader names the page as the screen is named.
[[nodiscard]] std::string pageTitle(const stage::Node& screen);

}  // namespace modules
