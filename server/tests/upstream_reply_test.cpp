// What the image proxy passes on from an image host's reply, read from its bytes as they came.
#include <gtest/gtest.h>

#include "upstream_reply.h"

namespace zdv::server {
namespace {

// Feeds hand-written HTTP replies to readUpstreamReply and checks the status that proxyAnswer
// makes of the result, with no network involved. A reply that arrived whole but is not acceptable
// gives 502; one that ends too early gives 504. A picture that passes must keep its bytes
// unchanged. These 8 bytes, the PNG signature, are the whole picture.
const std::string png("\x89PNG\r\n\x1A\n", 8);

// The head starts at the status code, and its last line comes without a line break, which is added
// here. The length always fits the body, so rows that need a wrong one or none write their bytes
// out.
std::string reply(const std::string& head, const std::string& body) {
    return "HTTP/1.1 " + head + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(UpstreamReply, OnlyAnImageOfOneExactTypePasses) {
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"a picture", reply("200 OK\r\nContent-Type: image/png", png), 200},
        {"its type in capitals", reply("200 OK\r\nContent-Type: IMAGE/PNG", png), 200},
        {"a body up to the end", "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n" + png, 200},
        {"two types", reply("200 OK\r\nContent-Type: image/png\r\nContent-Type: text/html", png), 502},
        {"the same type twice", reply("200 OK\r\nContent-Type: image/png\r\nContent-Type: image/png", png),
         502},
        {"a type with more after it", reply("200 OK\r\nContent-Type: image/png; text/html", png), 502},
        {"no type", reply("200 OK", png), 502},
        {"a page under an image type", reply("200 OK\r\nContent-Type: image/png", "<html>"), 502},
        {"not found", reply("404 Not Found\r\nContent-Type: image/png", png), 502},
        {"cut off", "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 20\r\n\r\n" + png, 504},
        {"a head past its cap", reply("200 OK\r\nX-Pad: " + std::string(70 * 1024, 'x'), png), 502},
        {"a body past its cap", reply("200 OK\r\nContent-Type: image/png", png + std::string(100, 'x')), 502},
        {"no HTTP at all", "GIF89a", 504},
        {"nothing", "", 504},
        {"half a head", "HTTP/1.1 200 OK\r\nContent-Type: ima", 504},
    };
    for (const auto& c : cases) {
        // The body may hold 64 bytes: the signature's 8 fit, the 108 of the row past the cap do
        // not.
        const Response res = proxyAnswer(readUpstreamReply(c.bytes, 64));
        EXPECT_EQ(res.status, c.status) << c.name;
        if (c.status == 200) {
            EXPECT_EQ(res.body, png) << c.name;
        }
    }
}

}  // namespace
}  // namespace zdv::server
