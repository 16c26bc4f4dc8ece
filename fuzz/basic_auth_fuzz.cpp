/*
 * Feeds the input to the password reader as a raw header, then encodes it with its own base64
 * writer and aborts unless decoder and reader give the same bytes back.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "basic_auth.h"

namespace {

std::string encodeBase64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // A last group of n bytes is filled up with zero bits and gives n + 1 characters before
        // the '=' signs: "M" alone becomes "TQ==".
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

}  // namespace

// The editors' page's Authorization header as a caller sends it; and any password, sent properly,
// comes out as it went in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto password = zdv::server::basicPassword(bytes); password && password->size() > size)
        std::abort();
    if (zdv::server::decodeBase64(encodeBase64(bytes)) != bytes) std::abort();
    // The input may hold colons itself, so the name has to end at the first one; empty input must
    // give an empty password, not none.
    if (zdv::server::basicPassword("Basic " + encodeBase64("redactie:" + std::string(bytes))) != bytes)
        std::abort();
    return 0;
}
