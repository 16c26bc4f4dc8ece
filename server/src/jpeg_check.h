#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zdv::server {

// The largest picture side the server keeps; larger ones are refused before they are decoded.
inline constexpr unsigned maxPictureSide = 4096;

// What a picture may cost before it is refused: each scan of a progressive JPEG is another pass
// over the whole picture, so a small file with thousands of them costs seconds of CPU.
struct JpegLimits {
    std::size_t maxScans = 100;
    std::chrono::milliseconds decodeBudget{2000};
};

// Why the bytes are not a whole, clean JPEG of at most maxPictureSide pixels a side and within the
// limits, or nothing when they are. The scans are counted from the markers before anything is
// decoded; then every scanline is decoded, so a file that only starts like a JPEG is refused.
std::optional<std::string> jpegProblem(std::string_view bytes, const JpegLimits& limits = {});

// The start-of-scan markers in the bytes, read from the segment structure alone; counting stops
// once it passes stopAfter.
std::size_t countScans(std::string_view bytes, std::size_t stopAfter);

}  // namespace zdv::server
