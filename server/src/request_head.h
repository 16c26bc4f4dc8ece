#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zdv::server {

// The longest request target taken; a longer one is answered 414.
inline constexpr std::size_t maxTarget = 8192;

// What of a request's head decides whether it is framed and addressed as HTTP/1.1 asks.
struct RequestHead {
    unsigned version = 11;  // 10 or 11
    std::string_view target;
    std::vector<std::string_view> hosts;              // each Host field
    std::vector<std::string_view> transferEncodings;  // each Transfer-Encoding field
    bool contentLength = false;
};

struct Refusal {
    int status;
    std::string reason;
};

// Why the head is refused, or nothing: a target past maxTarget (414); for HTTP/1.1 a Host missing,
// given twice or not a plain host[:port] (400); a Transfer-Encoding other than exactly "chunked"
// (501 when it ends in chunked, as a coding this server does not do; else 400, since the body's
// end could not be found), or one beside a Content-Length or from HTTP/1.0 (400). Every refusal
// closes the connection: what follows cannot be told from the refused message's body.
std::optional<Refusal> headRefusal(const RequestHead& head);

// The target in origin form: an absolute-form target ("http://host/path?q") without its scheme and
// authority; any other target as it is.
std::string originForm(std::string_view target);

}  // namespace zdv::server
