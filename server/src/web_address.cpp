#include "web_address.h"

#include <regex>

#include "text.h"

namespace zdv::server {

std::optional<WebAddress> parseWebAddress(std::string_view url) {
    static const std::regex form(R"(^(https?)://([A-Za-z0-9.\-]{1,253})(?::([0-9]{1,5}))?(/[^\s#]*)?$)");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(url.begin(), url.end(), m, form)) return std::nullopt;
    WebAddress t{toLower(m[1].str()), toLower(m[2].str()), 0, m[4].matched ? m[4].str() : "/"};
    t.port = m[3].matched ? static_cast<int>(parseInteger(m[3].str()).value_or(0))
                          : (t.scheme == "https" ? 443 : 80);
    if (t.port <= 0 || t.port > 65535) return std::nullopt;
    return t;
}

bool isPlainHost(std::string_view host) {
    static const std::regex plainHost(R"(^[A-Za-z0-9.\-]{1,253}(:[0-9]{1,5})?$)");
    return std::regex_match(host.begin(), host.end(), plainHost);
}

}  // namespace zdv::server
