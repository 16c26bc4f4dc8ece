/*
 * Decides whether a finished reply goes out gzipped, and packs it. compressForClient first looks
 * at the reply itself (size, existing coding, type), then marks it as varying, and only then asks
 * acceptsGzip about the client. Packing is one pass over the whole body, with a Deflater that
 * lives for a single call. The body and its headers change only when the packed form is smaller.
 */
#include "compression.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace zdv::server {
namespace {

// Below this a reply fits one packet anyway, and gzip's own 18 bytes eat most of the gain.
constexpr std::size_t smallestCompressed = 512;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Given both ends of both ranges, std::equal also returns false for unequal lengths, so a prefix
// does not match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The q of one list entry's parameters ("; q=0.5"); 1 when it has none.
double quality(std::string_view parameters) {
    while (!parameters.empty()) {
        const auto semicolon = parameters.find(';');
        const auto one = trim(parameters.substr(0, semicolon));
        parameters =
            semicolon == std::string_view::npos ? std::string_view{} : parameters.substr(semicolon + 1);
        // Other parameters are passed over; the first q found decides.
        if (one.size() < 2 || std::tolower(static_cast<unsigned char>(one[0])) != 'q' || one[1] != '=')
            continue;
        const std::string value(trim(one.substr(2)));
        char* end = nullptr;
        const double q = std::strtod(value.c_str(), &end);
        // A q that is no number counts as 0, so that entry refuses its coding.
        return end == value.c_str() ? 0.0 : q;
    }
    return 1.0;
}

bool isText(std::string_view contentType) {
    const auto type = trim(contentType.substr(0, contentType.find(';')));
    const auto slash = type.find('/');
    if (slash == std::string_view::npos) return false;
    const auto major = type.substr(0, slash);
    const auto minor = type.substr(slash + 1);
    if (equalsIgnoringCase(major, "text")) return true;
    if (!equalsIgnoringCase(major, "application")) return false;
    // A structured type is judged by what follows its last plus: application/rss+xml counts as
    // xml. Without a plus the whole subtype is compared.
    const auto plus = minor.rfind('+');
    const auto suffix = plus == std::string_view::npos ? minor : minor.substr(plus + 1);
    return equalsIgnoringCase(suffix, "xml") || equalsIgnoringCase(suffix, "json");
}

// zlib's stream, ended however the compression ends.
class Deflater {
  public:
    Deflater() {
        // 16 above the window bits: a gzip header and trailer around the deflate data.
        if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("gzip: no memory");
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Good for one call per object: Z_FINISH ends the stream, and it is not reset.
    std::string all(std::string_view bytes) {
        // deflateBound gives the worst-case size, so the single deflate call below can finish
        // without a loop that grows the buffer.
        std::string out(deflateBound(&stream_, static_cast<uLong>(bytes.size())), '\0');
        // zlib's next_in is not const by default, hence the cast; deflate only reads through it.
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(out.size());
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("gzip: output too small");
        // Cuts the worst-case buffer down to the bytes actually written.
        out.resize(stream_.total_out);
        return out;
    }

  private:
    // Zeroed before deflateInit2 reads it: null allocator fields make zlib use its own.
    z_stream stream_{};
};

}  // namespace

// An entry that names gzip outranks "*" wherever it stands: "gzip;q=0, *" refuses gzip although
// "*" alone would allow it. With neither entry, or an empty list, the answer is no.
bool acceptsGzip(std::string_view acceptEncoding) {
    std::optional<double> named;
    std::optional<double> any;
    while (!acceptEncoding.empty()) {
        const auto comma = acceptEncoding.find(',');
        const auto entry = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
        const auto semicolon = entry.find(';');
        const auto coding = trim(entry.substr(0, semicolon));
        const double q = semicolon == std::string_view::npos ? 1.0 : quality(entry.substr(semicolon + 1));
        // "x-gzip" is the same coding under its old name.
        if (equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip")) named = q;
        if (coding == "*") any = q;
    }
    return named ? *named > 0 : any && *any > 0;
}

std::string gzip(std::string_view bytes) {
    return Deflater().all(bytes);
}

void compressForClient(std::string_view acceptEncoding, Response& res) {
    // A body that already has a coding must not be packed a second time under a single header.
    if (res.body.size() < smallestCompressed || res.headers.contains("Content-Encoding")) return;
    const auto type = res.headers.find("Content-Type");
    if (type == res.headers.end() || !isText(type->second)) return;
    // Set before the client is asked, because the plain form of the reply must carry Vary too: a
    // cache could otherwise hand it to clients that differ in what they accept.
    const auto vary = res.headers.find("Vary");
    if (vary == res.headers.end()) {
        res.headers.emplace("Vary", "Accept-Encoding");
    } else if (vary->second.find("Accept-Encoding") == std::string::npos && vary->second != "*") {
        // Extends an existing list rather than replacing it; "*" already covers every request
        // header.
        vary->second += ", Accept-Encoding";
    }
    if (!acceptsGzip(acceptEncoding)) return;
    auto packed = gzip(res.body);
    // Packing gained nothing, so the body and tag stay as they were; only Vary has been added.
    if (packed.size() >= res.body.size()) return;
    res.body = std::move(packed);
    res.headers.emplace("Content-Encoding", "gzip");
    // A strong tag names these exact bytes; the gzipped ones are only equivalent to them.
    if (const auto tag = res.headers.find("ETag"); tag != res.headers.end() && tag->second.starts_with('"'))
        tag->second = "W/" + tag->second;
}

}  // namespace zdv::server
