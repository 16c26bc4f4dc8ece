#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/amf3.h"

// A value read back from the device's store. Whatever decodes must survive being written and read
// again (the bytes themselves may differ: a longer length form is accepted on reading).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto value = shell::decodeAmf3String(bytes)) {
        const auto again = shell::encodeAmf3String(*value);
        if (!again || shell::decodeAmf3String(*again) != value) std::abort();
    }
    // Any text the app stores must read back as itself.
    if (const auto stored = shell::encodeAmf3String(bytes)) {
        if (shell::decodeAmf3String(*stored) != bytes) std::abort();
    }
    return 0;
}
