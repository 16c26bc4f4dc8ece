#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zdv::server {

// An address the image proxy may fetch: scheme and host in lower case, the port always set.
struct WebAddress {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;  // "/" when the address has none
};

// "http(s)://host[:port][/path?query]" with a plain host name or address, no user info, no spaces
// and no fragment; anything else is no address.
std::optional<WebAddress> parseWebAddress(std::string_view url);
// A Host header value that is a plain host name or address with an optional port.
bool isPlainHost(std::string_view host);

}  // namespace zdv::server
