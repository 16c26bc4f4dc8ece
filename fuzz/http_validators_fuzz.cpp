#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cached_reply.h"

// If-None-Match and If-Modified-Since as a client sends them (the input's first line, and the
// rest): the reply is the whole picture or a 304 without it, and a date that is read is a real one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto newline = text.find('\n');
    const std::string tags(text.substr(0, newline));
    const std::string since(newline == std::string_view::npos ? std::string_view{}
                                                              : text.substr(newline + 1));
    if (const auto date = zdv::server::parseHttpDate(since)) {
        if (since.size() != 29 || date->time_since_epoch().count() < 0) std::abort();
    }
    zdv::server::Request req;
    if (!tags.empty()) req.headers.emplace("If-None-Match", tags);
    req.headers.emplace("If-Modified-Since", since);
    zdv::server::Response res;
    const zdv::server::Validators v{zdv::server::entityTag("foto"), {}};
    zdv::server::sendCacheable(req, res, "foto", "image/jpeg", v, 60);
    if (res.status == 304 ? !res.body.empty() : (res.status != 200 || res.body != "foto")) std::abort();
    return 0;
}
