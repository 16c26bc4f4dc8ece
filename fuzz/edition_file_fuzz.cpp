#include <cstddef>
#include <cstdint>
#include <string_view>

#include "edition/edition_file.h"

// The week's edition file as the content server sends it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)edition::readEditionFile(text);
    return 0;
}
