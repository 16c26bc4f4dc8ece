/*
 * Judges from a request's head whether it can be answered, and cuts its target down to path and
 * query. headRefusal tests in a fixed order and returns at the first failure, so an overlong
 * target gives 414 whatever the Host fields hold. The functions share no state and work only on
 * what they are passed.
 */
#include "request_head.h"

#include "text.h"
#include "web_address.h"

namespace zdv::server {

std::optional<Refusal> headRefusal(const RequestHead& head) {
    if (head.target.size() > maxTarget)
        return Refusal{414, "target longer than " + std::to_string(maxTarget) + " bytes"};
    if (head.hosts.size() > 1) return Refusal{400, "Host given more than once"};
    if (head.hosts.empty() && head.version >= 11) return Refusal{400, "Host missing"};
    if (!head.hosts.empty() && !isPlainHost(trim(head.hosts.front()))) return Refusal{400, "Host malformed"};
    if (head.transferEncodings.empty()) return std::nullopt;
    std::string codings;
    // Repeated fields count as one list: "gzip" and "chunked" in two fields become "gzip,chunked",
    // so the last coding is that of the whole message.
    for (const auto field : head.transferEncodings)
        codings += (codings.empty() ? "" : ",") + std::string(field);
    const auto parts = split(codings, ',');
    if (head.contentLength) return Refusal{400, "Transfer-Encoding beside Content-Length"};
    // HTTP/1.0 has no transfer codings: where its message ends cannot be trusted.
    if (head.version < 11) return Refusal{400, "Transfer-Encoding from HTTP/1.0"};
    const std::string last = toLower(trim(parts.back()));
    if (parts.size() == 1 && last == "chunked") return std::nullopt;
    if (last == "chunked") return Refusal{501, "transfer coding other than chunked"};
    return Refusal{400, "Transfer-Encoding does not end in chunked"};
}

std::string originForm(std::string_view target) {
    const auto scheme = target.find("://");
    if (scheme == std::string_view::npos || target.starts_with('/')) return std::string(target);
    const std::string name = toLower(target.substr(0, scheme));
    if (name != "http" && name != "https") return std::string(target);
    const auto path = target.find_first_of("/?", scheme + 3);
    if (path == std::string_view::npos) return "/";
    if (target[path] == '?') return "/" + std::string(target.substr(path));
    return std::string(target.substr(path));
}

}  // namespace zdv::server
