#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ports/common/qt_codec.h"

// A picture from outside (a picked photo, a banner, a thumbnail): decoded, or refused, never
// larger than the app can show.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ports::QtImageCodec codec;
    const auto image = codec.decode(std::string(reinterpret_cast<const char*>(data), size));
    if (!image) return 0;
    if (image->width > ports::maxDecodedSide || image->height > ports::maxDecodedSide ||
        static_cast<long long>(image->width) * image->height > ports::maxDecodedPixels ||
        image->pixels->size() != static_cast<std::size_t>(image->width) * image->height)
        std::abort();
    return 0;
}
