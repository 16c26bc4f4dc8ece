#pragma once

#include <cstdint>
#include <cstring>

namespace text {

// Eight bytes of text read as one word, so that a test can look at all of them at once.
inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x80 * kOnes;

// The eight bytes from p, in the machine's own order; p need not be aligned.
inline std::uint64_t wordAt(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

}  // namespace text
