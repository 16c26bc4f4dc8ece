/*
 * Feeds arbitrary bytes as an Accept-Encoding list to the server's compression step and aborts
 * when the result breaks its contract. The reply must be gzipped exactly when acceptsGzip says so,
 * and its body must give back the page.
 */
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compression.h"

namespace {

std::string gunzip(const std::string& bytes) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, not a zlib one.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) std::abort();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char buffer[4096];
    int result = Z_OK;
    // Input that ends too early stops the loop too, with Z_BUF_ERROR, and then fails the
    // Z_STREAM_END check.
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END) std::abort();
    return out;
}

}  // namespace

// A client's Accept-Encoding list: a reply goes gzipped only when the list allows it, and then
// it inflates to what it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const std::string page(600, 'p');
    zdv::server::Response res;
    res.set_content(page, "text/html; charset=utf-8");
    zdv::server::compressForClient(list, res);
    const auto encoding = res.headers.find("Content-Encoding");
    const bool gzipped = encoding != res.headers.end() && encoding->second == "gzip";
    if (gzipped != zdv::server::acceptsGzip(list)) std::abort();
    // Without gzip the body must be the page itself, byte for byte.
    if (gzipped ? gunzip(res.body) != page : res.body != page) std::abort();
    return 0;
}
