#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "web_address.h"

namespace {

// The two rules as they were first written, as patterns; these recurse once per character, so they
// only judge texts of moderate length.
bool patternAddress(const std::string& url) {
    static const std::regex form(R"(^(https?)://([A-Za-z0-9.\-]{1,253})(?::([0-9]{1,5}))?(/[^\s#]*)?$)");
    std::smatch m;
    if (!std::regex_match(url, m, form)) return false;
    const int port = m[3].matched ? std::stoi(m[3].str()) : 80;
    return port > 0 && port <= 65535;
}
bool patternHost(const std::string& host) {
    static const std::regex plainHost(R"(^[A-Za-z0-9.\-]{1,253}(:[0-9]{1,5})?$)");
    return std::regex_match(host, plainHost);
}

}  // namespace

// The image proxy's url parameter and the Host header, both from the caller. An address that
// parses is one the proxy can fetch as it reads it, and written out again it parses the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool plain = zdv::server::isPlainHost(text);
    const auto a = zdv::server::parseWebAddress(text);
    if (size <= 600) {
        const std::string s(text);
        if (plain != patternHost(s) || a.has_value() != patternAddress(s)) std::abort();
    }
    if (!a) return 0;
    if ((a->scheme != "http" && a->scheme != "https") || a->host.empty() || a->host.size() > 253 ||
        a->port < 1 || a->port > 65535 || !a->path.starts_with('/'))
        std::abort();
    for (const char c : a->host)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) std::abort();
    if (!zdv::server::isPlainHost(a->host + ":" + std::to_string(a->port))) std::abort();
    const auto again =
        zdv::server::parseWebAddress(a->scheme + "://" + a->host + ":" + std::to_string(a->port) + a->path);
    if (!again || again->scheme != a->scheme || again->host != a->host || again->port != a->port ||
        again->path != a->path)
        std::abort();
    return 0;
}
