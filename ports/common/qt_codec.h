#pragma once

#include <QImage>

#include "platform/image_codec.h"

namespace ports {

[[nodiscard]] stage::Image fromQImage(const QImage& q);
[[nodiscard]] QImage toQImage(const stage::Image& img);

// The largest picture decode() takes: a 48-megapixel phone photo fits; a file that declares
// more is refused before its pixels are allocated.
inline constexpr int maxDecodedSide = 8192;
inline constexpr long long maxDecodedPixels = 8192LL * 6144;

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
