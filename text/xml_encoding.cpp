/*
 * Turns the bytes of an XML document into clean UTF-8. decodeXml drives the work: it asks
 * detectXmlEncoding for the encoding, strips a leading byte order mark, decodes UTF-16 or
 * single-byte text to UTF-8 and passes the result through cleanUtf8. Detection looks at the
 * leading bytes first and only then at labels, which encodingForLabel maps through a fixed table.
 * Nothing is kept between calls; the tables are constant.
 */
#include "text/xml_encoding.h"

#include <array>
#include <cstdint>
#include <utility>

#include "text/utf8_clean.h"

namespace text {
namespace {

constexpr std::string_view kBlanks = " \t\n\r\f";

// Changes ASCII letters only, independent of the locale, so bytes from 0x80 up pass through as
// they are.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Returns a view into s, not a copy, so the characters behind s must outlive the result.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    // An all-blank or empty input must stop here, since substr would throw on a start of npos.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool startsWith(std::string_view s, std::initializer_list<unsigned char> bytes) {
    if (s.size() < bytes.size()) return false;
    std::size_t i = 0;
    for (const unsigned char b : bytes) {
        // Plain char may be signed, in which case 0xEF would compare as a negative number without
        // the cast.
        if (static_cast<unsigned char>(s[i++]) != b) return false;
    }
    return true;
}

// windows-1252 at 0x80-0x9F; the five bytes it leaves free map to the C1 controls of the same value.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Eight byte values have their own code point here, such as 0xA4 for the euro sign U+20AC; the
// others map to the code point of the same value.
char32_t iso8859_15(unsigned char b) {
    switch (b) {
        case 0xA4:
            return 0x20AC;
        case 0xA6:
            return 0x0160;
        case 0xA8:
            return 0x0161;
        case 0xB4:
            return 0x017D;
        case 0xB8:
            return 0x017E;
        case 0xBC:
            return 0x0152;
        case 0xBD:
            return 0x0153;
        case 0xBE:
            return 0x0178;
        default:
            return b;
    }
}

std::string decodeSingleByte(std::string_view bytes, Encoding e) {
    std::string out;
    // Only an estimate: a byte from 0x80 up grows to two or three UTF-8 bytes, and the string
    // grows further if needed.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else if (e == Encoding::Windows1252) {
            // The table covers 0x80 to 0x9F only, so 0x80 reads entry 0, U+20AC, while 0xE9 is
            // already its own code point.
            appendUtf8(out, b < 0xA0 ? kWindows1252High[b - 0x80] : b);
        } else {
            appendUtf8(out, iso8859_15(b));
        }
    }
    return out;
}

std::string decodeUtf16(std::string_view bytes, bool littleEndian) {
    std::string out;
    out.reserve(bytes.size());
    // Reads the bytes at i and i + 1, so the caller must have checked that both exist.
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(littleEndian ? (b << 8) | a : (a << 8) | b);
    };
    constexpr char32_t kReplacement = 0xFFFD;
    // Declared outside the loop because its final value shows whether a byte is left over: with
    // five bytes it ends at 4.
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        // A high surrogate needs two more bytes after its own, hence the check on i + 3 before the
        // second unit is read.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits. For D83D DE00, 0x3D shifted by ten is 0xF400,
                // plus 0x200 and 0x10000 gives U+1F600.
                appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low half; the loop's own step then skips the high half.
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD, as appendUtf8 must not be given one.
        // Only this unit is consumed, so the one after it is still decoded by itself.
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    if (i < bytes.size()) appendUtf8(out, kReplacement);  // half a code unit at the end
    return out;
}

// The label in the encoding="..." of an XML declaration at the very start, if there is one.
std::string declaredLabel(std::string_view bytes) {
    if (!bytes.starts_with("<?xml")) return {};
    const std::string_view decl = bytes.substr(0, bytes.find("?>"));
    auto at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    // The 8 is the length of "encoding"; blanks are allowed on both sides of the equals sign.
    at = decl.find_first_not_of(kBlanks, at + 8);
    if (at == std::string_view::npos || decl[at] != '=') return {};
    at = decl.find_first_not_of(kBlanks, at + 1);
    if (at == std::string_view::npos || (decl[at] != '"' && decl[at] != '\'')) return {};
    // The value ends at the same kind of quote that opened it.
    const auto end = decl.find(decl[at], at + 1);
    if (end == std::string_view::npos) return {};
    return std::string(decl.substr(at + 1, end - at - 1));
}

}  // namespace

Encoding encodingForLabel(std::string_view label) {
    // Names must be in lower case with no blanks around them, because the key is trimmed and
    // lowered before an exact comparison; any other entry would never match.
    static const std::pair<std::string_view, Encoding> kLabels[] = {
        {"unicode-1-1-utf-8", Encoding::Utf8},
        {"unicode11utf8", Encoding::Utf8},
        {"unicode20utf8", Encoding::Utf8},
        {"utf-8", Encoding::Utf8},
        {"utf8", Encoding::Utf8},
        {"x-unicode20utf8", Encoding::Utf8},
        {"csunicode", Encoding::Utf16Le},
        {"iso-10646-ucs-2", Encoding::Utf16Le},
        {"ucs-2", Encoding::Utf16Le},
        {"unicode", Encoding::Utf16Le},
        {"unicodefeff", Encoding::Utf16Le},
        {"utf-16", Encoding::Utf16Le},
        {"utf-16le", Encoding::Utf16Le},
        {"unicodefffe", Encoding::Utf16Be},
        {"utf-16be", Encoding::Utf16Be},
        {"ansi_x3.4-1968", Encoding::Windows1252},
        {"ascii", Encoding::Windows1252},
        {"cp1252", Encoding::Windows1252},
        {"cp819", Encoding::Windows1252},
        {"csisolatin1", Encoding::Windows1252},
        {"ibm819", Encoding::Windows1252},
        {"iso-8859-1", Encoding::Windows1252},
        {"iso-ir-100", Encoding::Windows1252},
        {"iso8859-1", Encoding::Windows1252},
        {"iso88591", Encoding::Windows1252},
        {"iso_8859-1", Encoding::Windows1252},
        {"iso_8859-1:1987", Encoding::Windows1252},
        {"l1", Encoding::Windows1252},
        {"latin1", Encoding::Windows1252},
        {"us-ascii", Encoding::Windows1252},
        {"windows-1252", Encoding::Windows1252},
        {"x-cp1252", Encoding::Windows1252},
        {"csisolatin9", Encoding::Iso8859_15},
        {"iso-8859-15", Encoding::Iso8859_15},
        {"iso8859-15", Encoding::Iso8859_15},
        {"iso885915", Encoding::Iso8859_15},
        {"iso_8859-15", Encoding::Iso8859_15},
        {"l9", Encoding::Iso8859_15},
    };
    const std::string key = lower(trim(label));
    for (const auto& [name, e] : kLabels) {
        if (name == key) return e;
    }
    return Encoding::Utf8;
}

// The first charset parameter wins, its name matched in any case. For text/xml; Charset="UTF-8"
// the result is UTF-8, with the quotes removed and the letters' case kept.
std::string charsetOf(std::string_view contentType) {
    for (auto at = contentType.find(';'); at != std::string_view::npos; at = contentType.find(';', at + 1)) {
        // For the last parameter the inner find gives npos, and substr cuts the oversized count at
        // the end of the string.
        std::string_view param = trim(contentType.substr(at + 1, contentType.find(';', at + 1) - at - 1));
        const auto eq = param.find('=');
        if (eq == std::string_view::npos || lower(trim(param.substr(0, eq))) != "charset") continue;
        std::string_view value = trim(param.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return std::string(trim(value));
    }
    return {};
}

Encoding detectXmlEncoding(std::string_view bytes, std::string_view contentType) {
    // Byte order marks are tested before any label, so they override both the declaration and the
    // Content-Type.
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) return Encoding::Utf8;
    if (startsWith(bytes, {0xFF, 0xFE})) return Encoding::Utf16Le;
    if (startsWith(bytes, {0xFE, 0xFF})) return Encoding::Utf16Be;
    // "<?" in UTF-16 without a byte order mark.
    if (startsWith(bytes, {0x3C, 0x00, 0x3F, 0x00})) return Encoding::Utf16Le;
    if (startsWith(bytes, {0x00, 0x3C, 0x00, 0x3F})) return Encoding::Utf16Be;
    std::string label = declaredLabel(bytes);
    // The header is consulted only when the declaration yields no label. An unknown label in the
    // declaration still counts, and gives UTF-8.
    if (label.empty()) label = charsetOf(contentType);
    const Encoding e = encodingForLabel(label);
    // Bytes that read as ASCII cannot be UTF-16, whatever the label says.
    return e == Encoding::Utf16Le || e == Encoding::Utf16Be ? Encoding::Utf8 : e;
}

std::string decodeXml(std::string_view bytes, std::string_view contentType) {
    const Encoding e = detectXmlEncoding(bytes, contentType);
    switch (e) {
        case Encoding::Utf16Le:
            // The mark may be absent, since detection also accepts a bare "<?" in UTF-16; removing
            // two bytes regardless would then eat the "<".
            if (startsWith(bytes, {0xFF, 0xFE})) bytes.remove_prefix(2);
            return cleanUtf8(decodeUtf16(bytes, true));
        case Encoding::Utf16Be:
            if (startsWith(bytes, {0xFE, 0xFF})) bytes.remove_prefix(2);
            return cleanUtf8(decodeUtf16(bytes, false));
        case Encoding::Windows1252:
        case Encoding::Iso8859_15:
            return cleanUtf8(decodeSingleByte(bytes, e));
        case Encoding::Utf8:
            break;
    }
    // Left in place, the mark would go on to cleanUtf8 as the character U+FEFF ahead of the
    // document.
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) bytes.remove_prefix(3);
    return cleanUtf8(bytes);
}

}  // namespace text
