#pragma once

#include <string>
#include <string_view>

#include "http.h"

namespace zdv::server {

// Whether an Accept-Encoding list lets gzip be sent: named, or covered by "*", with a q above 0.
bool acceptsGzip(std::string_view acceptEncoding);

// The bytes as one gzip member.
std::string gzip(std::string_view bytes);

// Sends a text reply (XML, HTML, JSON, plain text) of some size gzipped when the client allows it,
// as web servers do; pictures are compressed already and go as they are. A reply that may be
// either says so (Vary), so that a cache keeps the two apart.
void compressForClient(std::string_view acceptEncoding, Response& res);

}  // namespace zdv::server
