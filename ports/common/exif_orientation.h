#pragma once

#include <string_view>

namespace ports {

// The orientation tag of a JPEG's Exif segment (the APP1 data, "Exif\0\0" and its TIFF block):
// 1 to 8 as the camera wrote it, 1 (upright) when there is none or it cannot be read.
[[nodiscard]] int exifOrientation(std::string_view app1);

}  // namespace ports
