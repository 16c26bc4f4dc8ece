#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "jpeg_check.h"

// The body of a photo upload, as anyone may send it: the scan count is bounded by its cap, the
// decode by its budget, and a refusal is one of the check's own messages.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (zdv::server::countScans(bytes, 8) > 9) std::abort();
    const zdv::server::JpegLimits limits{8, std::chrono::milliseconds(500)};
    if (const auto problem = zdv::server::jpegProblem(bytes, limits); problem && problem->empty())
        std::abort();
    return 0;
}
