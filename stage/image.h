#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace stage {

// A decoded picture: premultiplied ARGB32 pixels, row by row. Copies share the pixels.
struct Image {
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;

    [[nodiscard]] bool valid() const { return width > 0 && height > 0 && pixels; }
};

using Color = std::uint32_t;  // 0xAARRGGBB

}  // namespace stage
