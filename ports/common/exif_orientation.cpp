#include "ports/common/exif_orientation.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ports {
namespace {

// Reads of the TIFF block in its own byte order; nullopt past its end.
struct TiffReader {
    std::string_view block;
    bool bigEndian = false;

    [[nodiscard]] std::optional<std::uint32_t> read(std::size_t at, int bytes) const {
        if (at > block.size() || block.size() - at < static_cast<std::size_t>(bytes)) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<unsigned char>(block[at + (bigEndian ? i : bytes - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }
};

constexpr int kUpright = 1;
constexpr std::uint32_t kOrientationTag = 0x0112;
constexpr std::uint32_t kShort = 3;
// Exif has at most five directories; a few more are allowed for later versions, and a chain that
// points backwards is not followed, so a damaged file ends the walk.
constexpr int kMaxDirectories = 10;

}  // namespace

int exifOrientation(std::string_view app1) {
    constexpr std::string_view header("Exif\0\0", 6);
    if (app1.substr(0, header.size()) != header) return kUpright;
    TiffReader tiff{app1.substr(header.size())};
    const std::string_view order = tiff.block.substr(0, 2);
    if (order == "MM")
        tiff.bigEndian = true;
    else if (order != "II")
        return kUpright;
    if (tiff.read(2, 2) != 42u) return kUpright;
    auto next = tiff.read(4, 4);
    std::size_t passed = 8;
    for (int n = 0; n < kMaxDirectories && next && *next != 0; ++n) {
        const std::size_t directory = *next;
        if (directory < passed) return kUpright;
        const auto entries = tiff.read(directory, 2);
        if (!entries) return kUpright;
        std::size_t at = directory + 2;
        for (std::uint32_t e = 0; e < *entries; ++e, at += 12) {
            const auto tag = tiff.read(at, 2);
            if (!tag) return kUpright;
            if (*tag != kOrientationTag) continue;
            const auto type = tiff.read(at + 2, 2);
            const auto count = tiff.read(at + 4, 4);
            const auto value = tiff.read(at + 8, 2);
            if (type != kShort || count != 1u || !value || *value < 1 || *value > 8) return kUpright;
            return static_cast<int>(*value);
        }
        passed = at;
        next = tiff.read(at, 4);
    }
    return kUpright;
}

}  // namespace ports
