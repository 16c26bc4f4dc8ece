#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ports/common/image_whole.h"

// A picture as the HTTP cache kept it on the disk, possibly cut short: judging it reads no byte
// outside it, and a JPEG or PNG judged whole stays whole with bytes after its end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (ports::looksWhole(bytes) && size >= 8) {
        std::string padded(bytes);
        padded += "trailing";
        if (!ports::looksWhole(padded)) std::abort();
    }
    return 0;
}
