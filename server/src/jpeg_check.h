#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zdv::server {

// The largest picture side the server keeps; larger ones are refused before they are decoded.
inline constexpr unsigned maxPictureSide = 4096;

// Why the bytes are not a whole, clean JPEG of at most maxPictureSide pixels a side, or nothing
// when they are. Decodes every scanline, so a file that only starts like a JPEG is refused.
std::optional<std::string> jpegProblem(std::string_view bytes);

}  // namespace zdv::server
