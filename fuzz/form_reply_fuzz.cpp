#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/form_codec.h"

// A server's form-encoded reply, as the app reads it. What was read survives being written out
// and read again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const auto fields = platform::decodeForm(body);
    if (platform::decodeForm(platform::encodeForm(fields)) != fields) std::abort();
    for (const auto& [name, value] : fields)
        if (platform::urlDecode(platform::urlEncode(value)) != value) std::abort();
    return 0;
}
