// Text replies go gzipped to a client that accepts it, as web servers send them.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "compression.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

// The bytes of one gzip member inflated; empty when they are not one.
std::string gunzip(const std::string& packed) {
    // Adding 16 to the window size of 15 bits makes zlib expect a gzip header and trailer, so a
    // bare zlib stream is refused.
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return {};
    std::string out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    // Each round fills at most one chunk. Truncated input also ends the loop, because inflate
    // reports an error once it can make no progress; only a complete member reaches Z_STREAM_END.
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? out : std::string();
}

// The cases pin down that names ignore case, that a weight of zero refuses a coding however many
// decimals it has, and that a name must match whole: "gzipped" is not gzip.
TEST(Compression, AcceptEncodingListsAreReadAsTheyAreMeant) {
    const struct {
        const char* header;
        bool gzip;
    } cases[] = {
        {"", false},
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"deflate, GZIP;q=0.5", true},
        {"x-gzip", true},
        {"identity", false},
        {"gzip;q=0", false},
        {"gzip; q=0.000", false},
        {"*", true},
        {"*;q=0", false},
        {"gzip;q=0, *", false},  // a named coding wins over the wildcard
        {"deflate, *;q=0.1", true},
        {"gzipped", false},
    };
    for (const auto& c : cases) EXPECT_EQ(acceptsGzip(c.header), c.gzip) << '"' << c.header << '"';
}

struct Fetched {
    std::string body;
    std::string encoding;
    std::string vary;
};

// What the server sends for address with this Accept-Encoding (none when empty), still packed.
Fetched fetch(const ServerProcess& server, const std::string& address, const std::string& accept) {
    auto cli = server.client();
    // Without this the client would unpack the body itself, and the size and gunzip checks would
    // see plain text.
    cli.set_decompress(false);
    httplib::Headers headers;
    if (!accept.empty()) headers.emplace("Accept-Encoding", accept);
    const auto res = cli.Get(address, headers);
    EXPECT_TRUE(res && res->status == 200) << address;
    // EXPECT_TRUE only records the failure, so a missing reply still has to be caught before it is
    // dereferenced.
    if (!res) return {};
    return {res->body, res->get_header_value("Content-Encoding"), res->get_header_value("Vary")};
}

TEST(Compression, TextGoesGzippedOnlyToAClientThatAcceptsIt) {
    TempDir dir;
    // A fixed clock keeps the time from changing the content between the fetches whose bodies are
    // compared.
    ServerProcess server(dir.path(), {"--now", "2014-02-07T12:00:00"});
    for (const std::string address : {"/testXML/U13W6J2014.xml", "/site/rss.php?tem=ZDV_RSS_APP_ALL", "/"}) {
        const auto plain = fetch(server, address, "");
        EXPECT_EQ(plain.encoding, "") << address;
        // The plain reply carries Vary too, so that a cache does not hand it to clients that asked
        // for another encoding, or the reverse.
        EXPECT_EQ(plain.vary, "Accept-Encoding") << address;
        EXPECT_EQ(fetch(server, address, "identity").body, plain.body) << address;
        const auto packed = fetch(server, address, "gzip, deflate");
        EXPECT_EQ(packed.encoding, "gzip") << address;
        EXPECT_EQ(packed.vary, "Accept-Encoding") << address;
        EXPECT_LT(packed.body.size(), plain.body.size()) << address;
        EXPECT_EQ(gunzip(packed.body), plain.body) << address;
    }
}

TEST(Compression, PicturesAndSmallRepliesGoAsTheyAre) {
    TempDir dir;
    ServerProcess server(dir.path());
    for (const std::string address : {"/img/radar.png", "/health"}) {
        const auto plain = fetch(server, address, "");
        const auto asked = fetch(server, address, "gzip");
        EXPECT_EQ(asked.encoding, "") << address;
        // These replies are the same whatever the client accepts, so they must not announce that
        // they vary.
        EXPECT_EQ(asked.vary, "") << address;
        EXPECT_EQ(asked.body, plain.body) << address;
    }
}

// Text from 512 bytes on goes gzipped, whatever its kind of text; anything shorter, or not text,
// goes as it is.
TEST(Compression, TextFrom512BytesOnIsGzipped) {
    const struct {
        std::size_t size;
        const char* type;
        bool packed;
    } cases[] = {
        {511, "text/html; charset=UTF-8", false},
        {512, "text/html; charset=UTF-8", true},
        {513, "text/html; charset=UTF-8", true},
        {511, "application/json", false},
        {512, "application/json", true},
        {512, "Application/JSON; charset=utf-8", true},
        {512, "application/ld+json", true},
        {512, "application/problem+json", true},
        {512, "application/rss+xml", true},
        {512, "application/xml", true},
        {512, "text/plain", true},
        {512, "application/jsonp", false},
        {512, "application/json-seq+zip", false},
        {512, "application/octet-stream", false},
        {512, "image/svg", false},
        {512, "json", false},
    };
    for (const auto& c : cases) {
        Response res;
        res.set_content(std::string(c.size, 'a'), c.type);
        compressForClient("gzip", res);
        const auto encoding = res.headers.find("Content-Encoding");
        EXPECT_EQ(encoding != res.headers.end() && encoding->second == "gzip", c.packed)
            << c.size << ' ' << c.type;
        EXPECT_EQ(res.headers.contains("Vary"), c.packed) << c.size << ' ' << c.type;
        EXPECT_EQ(c.packed ? gunzip(res.body) : res.body, std::string(c.size, 'a'))
            << c.size << ' ' << c.type;
    }
}

}  // namespace
}  // namespace zdv::server::testing
