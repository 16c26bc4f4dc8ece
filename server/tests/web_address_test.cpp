// The image proxy's address rule and the Host values the server echoes.
#include <gtest/gtest.h>

#include "web_address.h"

namespace zdv::server {
namespace {

// One row of the table: an address and the parts it must split into, or nullopt when
// parseWebAddress must refuse it.
struct AddressCase {
    std::string url;
    std::optional<WebAddress> parsed;
};

TEST(WebAddress, ParsesOnlyPlainHttpAddresses) {
    // 253 characters is the longest host accepted. This one parses, and the row that adds one more
    // 'a' is refused.
    const std::string longHost(253, 'a');
    // The path has no such limit here: all 200,001 characters must come back.
    const std::string longPath = "/" + std::string(200000, 'p');
    const AddressCase cases[] = {
        {"http://127.0.0.1:8080/img/a.jpg?x=1&y=2",
         WebAddress{"http", "127.0.0.1", 8080, "/img/a.jpg?x=1&y=2"}},
        {"https://Example.NL", WebAddress{"https", "example.nl", 443, "/"}},
        {"http://a:65535", WebAddress{"http", "a", 65535, "/"}},
        {"http://" + longHost + "/", WebAddress{"http", longHost, 80, "/"}},
        {"http://a" + longPath, WebAddress{"http", "a", 80, longPath}},
        {"http://" + longHost + "a/", std::nullopt},
        {"HTTP://a/", std::nullopt},
        {"ftp://a/", std::nullopt},
        {"http://", std::nullopt},
        {"http://user@host/", std::nullopt},
        {"http://a:0/", std::nullopt},
        {"http://a:65536/", std::nullopt},
        {"http://a:123456/", std::nullopt},
        {"http://a:/", std::nullopt},
        {"http://a?x=1", std::nullopt},
        {"http://a/b c", std::nullopt},
        {"http://a/b\tc", std::nullopt},
        {"http://a/b#c", std::nullopt},
        {"http://[::1]/", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parseWebAddress(c.url);
        // A mismatch has to end the test, because the lines below dereference both optionals. The
        // message is cut to 80 characters to keep a failing long row readable.
        ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.url.substr(0, 80);
        if (!parsed) continue;
        EXPECT_EQ(parsed->scheme, c.parsed->scheme);
        EXPECT_EQ(parsed->host, c.parsed->host);
        EXPECT_EQ(parsed->port, c.parsed->port);
        EXPECT_EQ(parsed->path, c.parsed->path);
    }
}

TEST(WebAddress, PlainHostValues) {
    // A host may carry a port of limited length, but no path or space. A value with a line break
    // is refused too, since echoing it would start a new header line.
    const std::pair<std::string, bool> cases[] = {
        {"localhost:8080", true},
        {"127.0.0.1", true},
        {std::string(253, 'a'), true},
        {std::string(254, 'a'), false},
        {"", false},
        {"a:", false},
        {"a:123456", false},
        {"a b", false},
        {"[::1]:80", false},
        {"a/b", false},
        {"a\r\nX-Kop: 1", false},
        {std::string(200000, 'a'), false},
    };
    for (const auto& [host, plain] : cases) EXPECT_EQ(isPlainHost(host), plain) << host.substr(0, 80);
}

}  // namespace
}  // namespace zdv::server
