#include "text/html_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

#include "text/utf8_clean.h"

namespace text {

namespace {

// The named entities of ISO 8859-1 and the punctuation of Windows-1252, by code point.
constexpr std::array<std::pair<std::string_view, char32_t>, 126> kNamed{{
    {"AElig", 198},  {"Aacute", 193},  {"Acirc", 194},   {"Agrave", 192}, {"Aring", 197},   {"Atilde", 195},
    {"Auml", 196},   {"Ccedil", 199},  {"Dagger", 8225}, {"ETH", 208},    {"Eacute", 201},  {"Ecirc", 202},
    {"Egrave", 200}, {"Euml", 203},    {"Iacute", 205},  {"Icirc", 206},  {"Igrave", 204},  {"Iuml", 207},
    {"Ntilde", 209}, {"OElig", 338},   {"Oacute", 211},  {"Ocirc", 212},  {"Ograve", 210},  {"Oslash", 216},
    {"Otilde", 213}, {"Ouml", 214},    {"Scaron", 352},  {"THORN", 222},  {"Uacute", 218},  {"Ucirc", 219},
    {"Ugrave", 217}, {"Uuml", 220},    {"Yacute", 221},  {"Yuml", 376},   {"aacute", 225},  {"acirc", 226},
    {"acute", 180},  {"aelig", 230},   {"agrave", 224},  {"amp", '&'},    {"apos", '\''},   {"aring", 229},
    {"atilde", 227}, {"auml", 228},    {"bdquo", 8222},  {"brvbar", 166}, {"bull", 8226},   {"ccedil", 231},
    {"cedil", 184},  {"cent", 162},    {"circ", 710},    {"copy", 169},   {"curren", 164},  {"dagger", 8224},
    {"deg", 176},    {"divide", 247},  {"eacute", 233},  {"ecirc", 234},  {"egrave", 232},  {"eth", 240},
    {"euml", 235},   {"euro", 8364},   {"fnof", 402},    {"frac12", 189}, {"frac14", 188},  {"frac34", 190},
    {"gt", '>'},     {"hellip", 8230}, {"iacute", 237},  {"icirc", 238},  {"iexcl", 161},   {"igrave", 236},
    {"iquest", 191}, {"iuml", 239},    {"laquo", 171},   {"ldquo", 8220}, {"lsaquo", 8249}, {"lsquo", 8216},
    {"lt", '<'},     {"macr", 175},    {"mdash", 8212},  {"micro", 181},  {"middot", 183},  {"nbsp", 160},
    {"ndash", 8211}, {"not", 172},     {"ntilde", 241},  {"oacute", 243}, {"ocirc", 244},   {"oelig", 339},
    {"ograve", 242}, {"ordf", 170},    {"ordm", 186},    {"oslash", 248}, {"otilde", 245},  {"ouml", 246},
    {"para", 182},   {"permil", 8240}, {"plusmn", 177},  {"pound", 163},  {"quot", '"'},    {"raquo", 187},
    {"rdquo", 8221}, {"reg", 174},     {"rsaquo", 8250}, {"rsquo", 8217}, {"sbquo", 8218},  {"scaron", 353},
    {"sect", 167},   {"shy", 173},     {"sup1", 185},    {"sup2", 178},   {"sup3", 179},    {"szlig", 223},
    {"thorn", 254},  {"tilde", 732},   {"times", 215},   {"trade", 8482}, {"uacute", 250},  {"ucirc", 251},
    {"ugrave", 249}, {"uml", 168},     {"uuml", 252},    {"yacute", 253}, {"yen", 165},     {"yuml", 255},
}};

static_assert(std::is_sorted(kNamed.begin(), kNamed.end()) && !kNamed.back().first.empty());

// The entity at the start of s decoded onto out: its length, or 0 when it is none we know.
std::size_t decodeEntity(std::string_view s, std::string& out) {
    const auto semi = s.find(';', 1);
    if (semi == std::string_view::npos || semi > 32) return 0;
    const std::string_view name = s.substr(1, semi - 1);
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        std::uint32_t c = 0;
        for (const char d : digits) {
            const auto u = static_cast<unsigned char>(d);
            if (hex ? std::isxdigit(u) == 0 : std::isdigit(u) == 0) return 0;
            c = c * (hex ? 16 : 10) +
                static_cast<std::uint32_t>(std::isdigit(u) ? d - '0' : (std::tolower(u) - 'a' + 10));
            c = std::min<std::uint32_t>(c, 0x110000);  // past the last code point: no overflow
        }
        // What no text may hold becomes the replacement character.
        appendUtf8(out, c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? 0xFFFD : c);
        return semi + 1;
    }
    const auto it = std::lower_bound(kNamed.begin(), kNamed.end(), name,
                                     [](const auto& e, std::string_view n) { return e.first < n; });
    if (it == kNamed.end() || it->first != name) return 0;
    appendUtf8(out, it->second);
    return semi + 1;
}

// The length of the tag, comment or declaration at the start of s, or 0 when '<' starts none.
std::size_t tagLength(std::string_view s) {
    if (s.size() < 2) return 0;
    const auto next = static_cast<unsigned char>(s[1]);
    if (std::isalpha(next) == 0 && next != '/' && next != '!' && next != '?') return 0;
    if (s.substr(0, 4) == "<!--") {
        const auto end = s.find("-->", 4);
        return end == std::string_view::npos ? s.size() : end + 3;
    }
    const auto end = s.find('>');
    return end == std::string_view::npos ? s.size() : end + 1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether html reads as it is: no tag or entity, and its spaces already single and inside.
bool plainText(std::string_view html) {
    if (html.empty() || html.front() == ' ' || html.back() == ' ') return html.empty();
    bool afterSpace = false;
    for (const char c : html) {
        // Letters, digits and bytes past ASCII pass with two tests: white space, '&' and every
        // control lie below '\'', a tag starts at '<'.
        if (static_cast<unsigned char>(c) > '&' && c != '<') {
            afterSpace = false;
            continue;
        }
        if (c == '<' || c == '&' || (isSpace(c) && (c != ' ' || afterSpace))) return false;
        afterSpace = c == ' ';
    }
    return true;
}

}  // namespace

std::string htmlToText(std::string_view html) {
    std::string out;
    appendHtmlText(out, html);
    return out;
}

void appendHtmlText(std::string& out, std::string_view html) {
    // Most titles hold no markup at all: they are taken as they are.
    if (plainText(html)) {
        out.append(html);
        return;
    }
    out.reserve(out.size() + html.size());
    const std::size_t start = out.size();
    bool space = false;  // white space seen since the last text
    auto text = [&] {
        if (space && out.size() > start) out += ' ';
        space = false;
    };
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            if (const std::size_t n = tagLength(html.substr(i)); n > 0) {
                i += n;
                continue;
            }
        }
        if (isSpace(c)) {
            space = true;
            ++i;
            continue;
        }
        text();
        if (c == '&') {
            if (const std::size_t n = decodeEntity(html.substr(i), out); n > 0) {
                i += n;
                continue;
            }
        }
        out += c;
        ++i;
    }
}

}  // namespace text
