#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "ports/common/qt_codec.h"

namespace {

void expectShowable(const std::optional<stage::Image>& image) {
    if (!image) return;
    if (image->width > ports::maxDecodedSide || image->height > ports::maxDecodedSide ||
        static_cast<long long>(image->width) * image->height > ports::maxDecodedPixels ||
        image->pixels->size() != static_cast<std::size_t>(image->width) * image->height)
        std::abort();
}

}  // namespace

// A picture from outside (a picked photo, a banner, a thumbnail): decoded, or refused, never
// larger than the app can show; a photo decoded at a frame's size never larger than it covers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ports::QtImageCodec codec;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    expectShowable(codec.decode(bytes));
    const auto cover = codec.decodeToCover(bytes, 48, 48);
    expectShowable(cover);
    if (cover && std::min(cover->width, cover->height) > 48) std::abort();
    return 0;
}
