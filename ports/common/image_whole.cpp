/*
 * Follows a file's own framing, without decoding a pixel, to tell whether it reaches its end mark.
 * looksWhole() picks the walk by the leading signature; each walk hops over declared lengths and
 * fails once one leads past the last byte. PNG checksums are skipped, so true means complete, not
 * undamaged.
 */
#include "ports/common/image_whole.h"

#include <cstddef>
#include <cstdint>

namespace ports {
namespace {

unsigned char at(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// Segments with their lengths, and between them a scan's data, up to the end-of-image marker.
bool wholeJpeg(std::string_view bytes) {
    std::size_t i = 2;
    while (i + 1 < bytes.size()) {
        if (at(bytes, i) != 0xFF) {
            ++i;
            continue;
        }
        const unsigned char marker = at(bytes, i + 1);
        if (marker == 0xD9) return true;
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // Stuffed zeros and restart markers within a scan have no length field, so just their two
        // bytes are passed.
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (i + 3 >= bytes.size()) return false;
        const std::size_t length = (std::size_t{at(bytes, i + 2)} << 8) | at(bytes, i + 3);
        // The length counts its own two bytes, so it cannot be below 2; bytes 00 10 move i on by
        // 18.
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

// Chunks of length, type, data and CRC after the 8-byte signature, up to IEND.
bool wholePng(std::string_view bytes) {
    std::size_t i = 8;
    while (i + 8 <= bytes.size()) {
        const std::uint64_t length = (std::uint64_t{at(bytes, i)} << 24) |
                                     (std::uint64_t{at(bytes, i + 1)} << 16) |
                                     (std::uint64_t{at(bytes, i + 2)} << 8) | at(bytes, i + 3);
        const std::string_view type = bytes.substr(i + 4, 4);
        // 12 is the length, type and CRC fields at 4 bytes each; 64 bits keep a huge length from
        // wrapping the sum.
        const std::uint64_t end = i + 12 + length;
        if (end > bytes.size()) return false;
        if (type == "IEND") return true;
        i = static_cast<std::size_t>(end);
    }
    return false;
}

}  // namespace

bool looksWhole(std::string_view bytes) {
    if (bytes.size() >= 2 && at(bytes, 0) == 0xFF && at(bytes, 1) == 0xD8) return wholeJpeg(bytes);
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return wholePng(bytes);
    return true;
}

}  // namespace ports
