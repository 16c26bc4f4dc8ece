#pragma once

#include <optional>
#include <string>

#include "stage/image.h"
#include "stage/node.h"

namespace platform {

class ImageCodec {
  public:
    virtual ~ImageCodec() = default;
    // JPEG or PNG; nullopt for anything else or damaged data.
    [[nodiscard]] virtual std::optional<stage::Image> decode(const std::string& bytes) const = 0;
    // A photo as it will be shown: decoded no larger than it takes to cover width x height pixels
    // whichever way it is turned (its shorter side at least the longer of the two), never enlarged,
    // and upright as its orientation tag says. Nullopt as for decode().
    [[nodiscard]] virtual std::optional<stage::Image> decodeToCover(const std::string& bytes, int width,
                                                                    int height) const = 0;
    [[nodiscard]] virtual std::string encodeJpeg(const stage::Image& image, int quality) const = 0;
    // Draws a node (in its own coordinates, from its origin) into a new picture, smoothed.
    [[nodiscard]] virtual stage::Image draw(const stage::Node& node, int widthPx, int heightPx) const = 0;
};

}  // namespace platform
