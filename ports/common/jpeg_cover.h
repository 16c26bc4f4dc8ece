#pragma once

#include <string_view>

#include "stage/image.h"

namespace ports {

struct JpegCover {
    enum class Outcome {
        decoded,  // image holds the photo
        refused,  // damaged, or larger than the app decodes
        // Progressive, multi-scan or CMYK: libjpeg would keep the whole picture's coefficients or
        // give no RGB; another decoder takes it.
        notHere,
    };
    Outcome outcome = Outcome::refused;
    stage::Image image;
};

// A baseline JPEG decoded straight to coverSize(): scaled in its DCT to the smallest size not below
// that, a few rows at a time averaged into the picture, and turned upright as its Exif
// orientation says. No whole-size copy of the photo is ever made.
[[nodiscard]] JpegCover decodeJpegToCover(std::string_view bytes, int width, int height);

}  // namespace ports
