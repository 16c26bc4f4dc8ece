#pragma once

#include <algorithm>
#include <cmath>

namespace ports {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The largest picture a decode takes: a 48-megapixel phone photo fits; a file that declares
// more is refused before its pixels are allocated.
inline constexpr int maxDecodedSide = 8192;
inline constexpr long long maxDecodedPixels = 8192LL * 6144;

[[nodiscard]] inline bool showable(PixelSize size) {
    return size.width > 0 && size.height > 0 && size.width <= maxDecodedSide &&
           size.height <= maxDecodedSide &&
           static_cast<long long>(size.width) * size.height <= maxDecodedPixels;
}

// The size a stored picture is decoded at to cover width x height pixels whichever way it is
// turned: its shorter side reaches the longer of the two, its sides keep their proportion. A
// picture no larger than that keeps its size: it is never enlarged.
[[nodiscard]] inline PixelSize coverSize(PixelSize stored, int width, int height) {
    const int shorter = std::min(stored.width, stored.height);
    const int needed = std::max(width, height);
    if (shorter <= needed || needed <= 0) return stored;
    const double s = static_cast<double>(needed) / shorter;
    return {std::max(needed, static_cast<int>(std::ceil(stored.width * s))),
            std::max(needed, static_cast<int>(std::ceil(stored.height * s)))};
}

}  // namespace ports
