#include "web_address.h"

#include <algorithm>

#include "text.h"

namespace zdv::server {
namespace {

bool isHostChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Takes a host name or address (1 to 253 characters) off the front of `rest`.
std::optional<std::string_view> takeHost(std::string_view& rest) {
    const auto end = std::find_if_not(rest.begin(), rest.end(), isHostChar) - rest.begin();
    if (end == 0 || end > 253) return std::nullopt;
    const auto host = rest.substr(0, static_cast<std::size_t>(end));
    rest.remove_prefix(static_cast<std::size_t>(end));
    return host;
}

// Takes ":" and 1 to 5 digits off the front of `rest` when it starts with a colon; an empty port
// when it does not, nothing when the colon is not followed by such a port.
std::optional<std::string_view> takePort(std::string_view& rest) {
    if (!rest.starts_with(':')) return std::string_view{};
    rest.remove_prefix(1);
    const auto end = std::find_if_not(rest.begin(), rest.end(), isDigit) - rest.begin();
    if (end == 0 || end > 5) return std::nullopt;
    const auto port = rest.substr(0, static_cast<std::size_t>(end));
    rest.remove_prefix(static_cast<std::size_t>(end));
    return port;
}

}  // namespace

// Matched by hand, in one pass: a backtracking pattern recurses once per character of the path and
// runs out of stack on long addresses.
std::optional<WebAddress> parseWebAddress(std::string_view url) {
    WebAddress t;
    if (url.starts_with("http://")) {
        t.scheme = "http";
    } else if (url.starts_with("https://")) {
        t.scheme = "https";
    } else {
        return std::nullopt;
    }
    std::string_view rest = url.substr(t.scheme.size() + 3);
    const auto host = takeHost(rest);
    if (!host) return std::nullopt;
    const auto port = takePort(rest);
    if (!port) return std::nullopt;
    if (!rest.empty() && (rest.front() != '/' || std::any_of(rest.begin(), rest.end(),
                                                             [](char c) { return isSpace(c) || c == '#'; })))
        return std::nullopt;
    t.host = toLower(*host);
    t.path = rest.empty() ? "/" : std::string(rest);
    t.port = port->empty() ? (t.scheme == "https" ? 443 : 80) : static_cast<int>(*parseInteger(*port));
    if (t.port <= 0 || t.port > 65535) return std::nullopt;
    return t;
}

bool isPlainHost(std::string_view host) {
    return takeHost(host) && takePort(host) && host.empty();
}

}  // namespace zdv::server
