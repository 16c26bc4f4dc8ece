#pragma once

#include <cstddef>
#include <string_view>

// Boost 1.74's Asio uses std::exchange without including <utility> under C++20.
#include <utility>

#include <boost/beast/http.hpp>

#include "http.h"
#include "image_fetcher.h"

namespace zdv::server {

// What the proxy takes from an image host's reply read whole: its status, its one Content-Type
// (none when it has two: the client would be left to choose), and its body.
Fetched fetchedFrom(boost::beast::http::response<boost::beast::http::string_body> reply);

// The same from the reply's bytes as they came, read as the fetcher reads them: the head under
// 64 KB, the body under maxBody, up to the end of the bytes.
Fetched readUpstreamReply(std::string_view bytes, std::size_t maxBody);

// The proxy's answer to a fetch: the picture when its type is exactly an image type and its first
// bytes are that format's, else a refusal (502, or 504 for a host too slow or not reached).
Response proxyAnswer(Fetched fetched);

}  // namespace zdv::server
