#include "text/utf8_clean.h"

#include <algorithm>
#include <cstdint>

#include "text/byte_words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

// The bytes a sequence may continue with at its second position: narrower than 80-BF after some
// leads, which keeps out overlong forms, surrogates and code points past U+10FFFF.
bool validSecond(unsigned char lead, unsigned char c) {
    switch (lead) {
        case 0xE0:
            return inRange(c, 0xA0, 0xBF);
        case 0xED:
            return inRange(c, 0x80, 0x9F);
        case 0xF0:
            return inRange(c, 0x90, 0xBF);
        case 0xF4:
            return inRange(c, 0x80, 0x8F);
        default:
            return inRange(c, 0x80, 0xBF);
    }
}

// Length of the sequence a lead byte opens, 0 for a byte that opens none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (inRange(lead, 0xC2, 0xDF)) return 2;
    if (inRange(lead, 0xE0, 0xEF)) return 3;
    if (inRange(lead, 0xF0, 0xF4)) return 4;
    return 0;
}

bool dropped(char32_t cp) {
    return (cp < 0x20 && cp != '\t' && cp != '\n') || (cp >= 0x7F && cp <= 0x9F);
}

// One multi-byte sequence at raw[i]: how many bytes it takes, and whether they are kept as they are.
struct Sequence {
    std::size_t taken;
    bool valid;  // a whole sequence of a code point XML allows
    char32_t cp;
};

Sequence readSequence(std::string_view raw, std::size_t i) {
    const auto lead = static_cast<unsigned char>(raw[i]);
    const std::size_t length = sequenceLength(lead);
    if (length == 0) return {1, false, 0};
    // Take continuation bytes while they fit; a sequence cut short is one replacement and the byte
    // that broke it starts afresh.
    std::size_t taken = 1;
    char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
    while (taken < length && i + taken < raw.size()) {
        const auto c = static_cast<unsigned char>(raw[i + taken]);
        if (taken == 1 ? !validSecond(lead, c) : !inRange(c, 0x80, 0xBF)) break;
        cp = (cp << 6) | (c & 0x3F);
        ++taken;
    }
    return {taken, taken == length && cp != 0xFFFE && cp != 0xFFFF, cp};
}

// Zero exactly when none of the eight bytes of w is a control, DEL or past ASCII (tabs and newlines
// count as controls here): carries between bytes only start at bytes that count already.
std::uint64_t oddBytes(std::uint64_t w) {
    return (w | (w + kOnes) | ((w - 0x20 * kOnes) & ~w)) & kHighs;
}

// How far from i whole blocks of sixteen bytes or more reach in which no byte is a control, DEL or
// past ASCII (tabs and newlines count as controls here).
std::size_t plainBlocks(const char* p, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
    // Adding 0x60 takes exactly the bytes 0x20..0x7E to -128..-34 as signed bytes, so a single
    // compare finds every other one among sixteen.
    const __m128i shift = _mm_set1_epi8(0x60), last = _mm_set1_epi8(-34);
    auto odd = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return _mm_cmpgt_epi8(_mm_add_epi8(v, shift), last);
    };
    while (i + 64 <= size && _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(odd(i), odd(i + 16)),
                                                            _mm_or_si128(odd(i + 32), odd(i + 48)))) == 0)
        i += 64;
    while (i + 16 <= size && _mm_movemask_epi8(odd(i)) == 0) i += 16;
#else
    while (i + 32 <= size && !(oddBytes(wordAt(p + i)) | oddBytes(wordAt(p + i + 8)) |
                               oddBytes(wordAt(p + i + 16)) | oddBytes(wordAt(p + i + 24))))
        i += 32;
#endif
    return i;
}

// Where the run of printable ASCII, tabs and newlines from i ends: sixteen bytes or more at a time,
// then eight, while no byte of them is a control, DEL or past ASCII, byte by byte over the eight that
// hold one.
std::size_t plainRun(std::string_view raw, std::size_t i) {
    const char* p = raw.data();
    while (true) {
        i = plainBlocks(p, i, raw.size());
        while (i + 8 <= raw.size() && !oddBytes(wordAt(p + i))) i += 8;
        // The eight bytes that held a tab, a newline or the run's end.
        for (const std::size_t stop = std::min(i + 8, raw.size()); i < stop; ++i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            if (c >= 0x80 || dropped(c)) return i;
        }
        if (i == raw.size()) return i;
    }
}

}  // namespace

std::size_t cleanLength(std::string_view raw) {
    std::size_t i = 0;
    while ((i = plainRun(raw, i)) < raw.size()) {
        if (static_cast<unsigned char>(raw[i]) < 0x80) return i;  // a control character that is dropped
        const Sequence s = readSequence(raw, i);
        if (!s.valid || dropped(s.cp)) return i;
        i += s.taken;
    }
    return i;
}

std::string cleanUtf8(std::string_view raw) {
    // What is clean already goes over in one piece.
    std::size_t i = cleanLength(raw);
    std::string out(raw.substr(0, i));
    if (i == raw.size()) return out;
    out.reserve(raw.size());
    while (i < raw.size()) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        if (lead < 0x80) {
            // A run of plain ASCII goes over in one piece; a control character that is dropped ends it.
            std::size_t end = i;
            while (end < raw.size() && static_cast<unsigned char>(raw[end]) < 0x80 &&
                   !dropped(static_cast<unsigned char>(raw[end])))
                ++end;
            out.append(raw.substr(i, end - i));
            i = end == i ? i + 1 : end;
            continue;
        }
        const Sequence s = readSequence(raw, i);
        if (!s.valid) {
            out += kReplacement;
        } else if (!dropped(s.cp)) {
            out.append(raw.substr(i, s.taken));
        }
        i += s.taken;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace text
