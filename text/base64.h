#pragma once

#include <string>
#include <string_view>

namespace text {

// Standard base64 with padding (RFC 4648), as a data: address wants it.
[[nodiscard]] std::string base64(std::string_view bytes);

}  // namespace text
