#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "clock.h"
#include "http.h"

namespace zdv::server {

// What a client needs to keep a copy of a reply and ask for it again only if it changed.
struct Validators {
    std::string etag;          // quoted, e.g. "\"3f2a...\""
    TimePoint lastModified{};  // whole seconds
};

// A date in HTTP's form ("Sun, 06 Nov 1994 08:49:37 GMT"); nothing for any other text or a day
// that does not exist ("31 Feb"), so that a malformed If-Modified-Since is ignored.
std::optional<TimePoint> parseHttpDate(std::string_view text);

// A strong entity tag for these bytes.
std::string entityTag(const std::string& bytes);

// Sends bytes that a client may keep for maxAgeSeconds, with their validators; when the client's
// copy is this one (If-None-Match, or without it If-Modified-Since) a 304 without them.
void sendCacheable(const Request& req, Response& res, const std::string& bytes, const std::string& mimeType,
                   const Validators& v, int maxAgeSeconds);

}  // namespace zdv::server
