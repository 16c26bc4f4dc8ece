#pragma once

#include <optional>
#include <string>

namespace ports {

// A whole file's bytes, read straight into one string of its size (a photo can be tens of MB: no
// buffer it passes through on the way); nullopt when it cannot be read.
[[nodiscard]] std::optional<std::string> readFileBytes(const std::string& path);

}  // namespace ports
