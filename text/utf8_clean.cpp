#include "text/utf8_clean.h"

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

}  // namespace

std::string cleanUtf8(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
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
        const std::size_t length = sequenceLength(lead);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a sequence cut short is one replacement and the
        // byte that broke it starts afresh.
        std::size_t taken = 1;
        char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        while (taken < length && i + taken < raw.size()) {
            const auto c = static_cast<unsigned char>(raw[i + taken]);
            if (taken == 1 ? !validSecond(lead, c) : !inRange(c, 0x80, 0xBF)) break;
            cp = (cp << 6) | (c & 0x3F);
            ++taken;
        }
        if (taken < length || cp == 0xFFFE || cp == 0xFFFF) {
            out += kReplacement;
        } else if (!dropped(cp)) {
            out.append(raw.substr(i, length));
        }
        i += taken;
    }
    return out;
}

}  // namespace text
