/*
 * Decides from the first bytes of a connection whether they start with a PROXY line, and if so
 * takes the client's address from it. Nothing is kept between calls, so after incomplete the
 * caller passes the same bytes again with more behind them. The words of a TCP line are checked
 * before the address is put into the result.
 */
#include "proxy_header.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <vector>

namespace zdv::server {
namespace {

constexpr std::string_view signature = "PROXY ";

bool isAddress(std::string_view text, int family) {
    if (text.empty() || text.size() > 45) return false;
    std::array<unsigned char, 16> out{};
    const std::string terminated(text);
    return inet_pton(family, terminated.c_str(), out.data()) == 1;
}

bool isPort(std::string_view text) {
    // At most five digits without a leading zero: 0 and 80 pass here, 080 does not. The range
    // check below then refuses 65536.
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text.front() == '0')) return false;
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port <= 65535;
}

// Parts the line at each single space, so a doubled space yields an empty word, which the checks
// then refuse. An empty line yields one empty word, which keeps parts.front() valid.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at <= line.size()) {
        const auto space = line.find(' ', at);
        out.push_back(line.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
        if (space == std::string_view::npos) break;
        at = space + 1;
    }
    return out;
}

}  // namespace

ProxyHeader readProxyHeader(std::string_view bytes) {
    const std::size_t compared = std::min(bytes.size(), signature.size());
    // Only as many bytes as have come are compared: PRO may still become a PROXY line, GET cannot.
    if (bytes.substr(0, compared) != signature.substr(0, compared)) return {ProxyHeader::State::absent};
    const auto end = bytes.substr(0, maxProxyLine).find("\r\n");
    if (end == std::string_view::npos)
        return {bytes.size() >= maxProxyLine ? ProxyHeader::State::invalid : ProxyHeader::State::incomplete};
    // The CRLF cannot lie within the signature, so end is at least 6 and the subtraction does not
    // wrap.
    const auto parts = words(bytes.substr(signature.size(), end - signature.size()));
    ProxyHeader header{ProxyHeader::State::invalid, end + 2, {}};
    if (parts.front() == "UNKNOWN") {
        header.state = ProxyHeader::State::read;
        return header;
    }
    if (parts.size() != 5 || (parts[0] != "TCP4" && parts[0] != "TCP6")) return header;
    const int family = parts[0] == "TCP4" ? AF_INET : AF_INET6;
    if (!isAddress(parts[1], family) || !isAddress(parts[2], family) || !isPort(parts[3]) ||
        !isPort(parts[4]))
        return header;
    header.state = ProxyHeader::State::read;
    header.client = std::string(parts[1]);
    return header;
}

}  // namespace zdv::server
