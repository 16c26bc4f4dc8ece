/*
 * Takes the password out of an HTTP basic Authorization header: basicPassword checks the scheme,
 * has decodeBase64 unpack the rest and cuts the result at its colon.
 */
#include "basic_auth.h"

#include "text.h"

namespace zdv::server {

std::string decodeBase64(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        unsigned value;
        if (c >= 'A' && c <= 'Z')
            value = static_cast<unsigned>(c - 'A');
        else if (c >= 'a' && c <= 'z')
            value = static_cast<unsigned>(c - 'a' + 26);
        else if (c >= '0' && c <= '9')
            value = static_cast<unsigned>(c - '0' + 52);
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=')
            break;
        else
            return {};
        // Only the bits not yet written out matter; dropping the rest keeps the shift in range.
        buffer = ((buffer << 6) | value) & 0xFFFFu;
        bits += 6;
        // A byte leaves once 8 bits are waiting. "TQ==" gives 19 and 16, so 12 bits hold 1232;
        // 1232 >> 4 is 77, the letter M, and the last 4 bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFFu);
        }
    }
    return out;
}

std::optional<std::string> basicPassword(std::string_view authorization) {
    if (!authorization.starts_with("Basic ")) return std::nullopt;
    const std::string credentials = decodeBase64(trim(authorization.substr(6)));
    const auto colon = credentials.find(':');
    // Undecodable credentials come back empty, so they end here too.
    if (colon == std::string::npos) return std::nullopt;
    // Only the first colon separates: the password may hold more of them, or be empty.
    return credentials.substr(colon + 1);
}

}  // namespace zdv::server
