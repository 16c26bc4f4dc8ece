/*
 * Writes and reads form bodies; the pair functions split or join on '&' and '=' and leave the
 * escaping to urlEncode() and urlDecode().
 */
#include "platform/form_codec.h"

namespace platform {

std::string urlEncode(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    // The bytes must be unsigned: a negative char would shift to a negative index into kHex. UTF-8
    // is escaped byte by byte, so C3 A9 becomes %C3%A9.
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string urlDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string encodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        // Each pair adds at least an '=', so out is empty only before the first one, even when a
        // key is empty.
        if (!out.empty()) out += '&';
        out += urlEncode(k) + '=' + urlEncode(v);
    }
    return out;
}

FormFields decodeForm(std::string_view body) {
    FormFields out;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const auto pair = body.substr(0, amp);
        if (!pair.empty()) {
            // Splitting comes before decoding, so an escaped %26 or %3D stays part of the text.
            // Only the first '=' separates: "a=b=c" gives "a" and "b=c", and a bare "a" gets an
            // empty value.
            const auto eq = pair.find('=');
            out.emplace_back(urlDecode(pair.substr(0, eq)),
                             eq == std::string_view::npos ? "" : urlDecode(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        body.remove_prefix(amp + 1);
    }
    return out;
}

}  // namespace platform
