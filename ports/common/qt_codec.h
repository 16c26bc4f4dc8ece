/*
 * Bridges the app's pictures and Qt's: the codec keeps no state between calls, and the two
 * converters copy premultiplied 32-bit ARGB pixels, so a result never shares memory with its
 * source.
 */
#pragma once

#include <QImage>

#include "platform/image_codec.h"
#include "ports/common/cover_size.h"

namespace ports {

[[nodiscard]] stage::Image fromQImage(const QImage& q);
// An image that is not valid() gives a null QImage.
[[nodiscard]] QImage toQImage(const stage::Image& img);

class QtImageCodec final : public platform::ImageCodec {
  public:
    [[nodiscard]] std::optional<stage::Image> decode(const std::string& bytes) const override;
    [[nodiscard]] std::optional<stage::Image> decodeToCover(const std::string& bytes, int width,
                                                            int height) const override;
    [[nodiscard]] std::string encodeJpeg(const stage::Image& image, int quality) const override;
    [[nodiscard]] stage::Image draw(const stage::Node& node, int widthPx, int heightPx) const override;
};

[[nodiscard]] std::string sha1Hex(const std::string& bytes);

}  // namespace ports
