// Requests framed or addressed in ways a front end may pass on: each is answered as HTTP/1.1 asks,
// and a message whose end cannot be known closes its connection.
#include <gtest/gtest.h>

#include "raw_connection.h"
#include "request_head.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

using namespace std::chrono_literals;

// Pure checks of the head alone, with no server running: each row gives headRefusal a head and
// names the status it must refuse with. The same rules are met again over a socket further down,
// where closing the connection can be seen as well.
TEST(RequestHead, RefusesWhatCannotBeFramedOrAddressed) {
    using V = std::vector<std::string_view>;
    // The longest target still taken and one character more: the limit itself passes, limit plus
    // one is 414.
    const std::string longest(maxTarget, 'x');
    const std::string longer(maxTarget + 1, 'x');
    // The numbers 11 and 10 stand for HTTP/1.1 and HTTP/1.0, and the two lists hold the values of
    // Host and Transfer-Encoding as they came, repeats included. The last flag refuses nothing
    // alone, but together with chunked it gives 400. A list that ends in chunked after something
    // else is 501, since its end can be found but not its content; one that does not end in
    // chunked is 400.
    const struct {
        RequestHead head;
        int status;  // 0: taken
    } cases[] = {
        {{11, "/", V{"a"}, {}, false}, 0},
        {{11, "/", V{"127.0.0.1:8470"}, {}, true}, 0},
        {{10, "/", {}, {}, false}, 0},
        {{11, "/", {}, {}, false}, 400},
        {{11, "/", V{"a", "a"}, {}, false}, 400},
        {{10, "/", V{"a", "b"}, {}, false}, 400},
        {{11, "/", V{"evil.example:80/x"}, {}, false}, 400},
        {{11, "/", V{"a b"}, {}, false}, 400},
        {{11, "/", V{""}, {}, false}, 400},
        {{11, "/", V{"a"}, V{"chunked"}, false}, 0},
        {{11, "/", V{"a"}, V{" Chunked "}, false}, 0},
        {{11, "/", V{"a"}, V{"gzip"}, false}, 400},
        {{11, "/", V{"a"}, V{"chunked, gzip"}, false}, 400},
        {{11, "/", V{"a"}, V{"gzip, chunked"}, false}, 501},
        {{11, "/", V{"a"}, V{"chunked", "chunked"}, false}, 501},
        {{11, "/", V{"a"}, V{"chunked"}, true}, 400},
        {{10, "/", V{"a"}, V{"chunked"}, false}, 400},
        {{11, longest, V{"a"}, {}, false}, 0},
        {{11, longer, V{"a"}, {}, false}, 414},
    };
    for (const auto& c : cases) {
        const auto refusal = headRefusal(c.head);
        // No refusal is compared as 0, the status that stands for a head that was taken.
        EXPECT_EQ(refusal ? refusal->status : 0, c.status)
            << c.head.target.substr(0, 20) << " " << (c.head.hosts.empty() ? "-" : c.head.hosts[0]) << " "
            << (c.head.transferEncodings.empty() ? "-" : c.head.transferEncodings[0]);
    }
}

TEST(RequestHead, AnAbsoluteTargetIsTakenInOriginForm) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://127.0.0.1:8470/health", "/health"},
        {"HTTP://a/b?c=d", "/b?c=d"},
        {"https://a", "/"},
        {"http://a?x=1", "/?x=1"},
        {"/health", "/health"},
        {"/x?u=http://a/b", "/x?u=http://a/b"},
        {"ftp://a/b", "ftp://a/b"},
        {"*", "*"},
    };
    for (const auto& [target, origin] : cases) EXPECT_EQ(originForm(target), origin) << target;
}

// One request sent as raw bytes on its own connection, with what must come back. The name is
// printed when a check fails.
struct Exchange {
    const char* name;
    std::string request;
    std::string statusLine;  // the first line of the reply
    std::string header;      // a header line the reply carries; empty: none asked
    // Compared with whether readUntilClosed returned a reply at all, so a connection left open
    // shows up as a missing reply.
    bool closes;             // the server closes the connection after it
};

// What comes back on one connection: the whole of it when the server closes it, else what came
// before the time ran out.
class RawExchange : public ::testing::Test {
  protected:
    // Declared before the server, which keeps its data there: members are destroyed in reverse
    // order, so the server goes first and the folder after it.
    TempDir dir;
    ServerProcess server{dir.path()};
};

TEST_F(RawExchange, FramingAndAddressingAreAnsweredAsHttpAsks) {
    const std::string port = std::to_string(server.port());
    const std::string ok = "HTTP/1.1 200 OK";
    const std::string report = "sendRequest=sluiten&tijd=4&uitgave=13&platform=and&medium=SP&AppGUID=x";
    // A complete request placed behind a message that must be refused. Should the server read on,
    // this would be answered too, and the reply would hold a second status line.
    const std::string next = "GET /health HTTP/1.1\r\nHost: a\r\n\r\n";
    // The refusals for framing, Host and target length do not ask for a close, so there the
    // closing is the server's own doing; one even asks to keep the connection. The rows for a
    // known or unknown method and the absolute target send "Connection: close" themselves, because
    // otherwise the wait for the end would run out.
    const Exchange exchanges[] = {
        {"a coding that is not chunked: its body would be read as the next request",
         "POST /app_bi.php HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n\r\n" + next,
         "HTTP/1.1 400 Bad Request", "", true},
        {"chunked after another coding",
         "POST /app_bi.php HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 501 Not Implemented", "", true},
        {"chunked beside a length",
         "POST /app_bi.php HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nContent-Length: "
         "3\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "", true},
        {"chunked from HTTP/1.0, asking to keep the connection",
         "POST /app_bi.php HTTP/1.0\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n" +
             std::to_string(report.size()) + "\r\n" + report + "\r\n0\r\n\r\n" + next,
         "HTTP/1.1 400 Bad Request", "", true},
        {"no Host", "GET /health HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "", true},
        {"two Hosts", "GET /health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "HTTP/1.1 400 Bad Request", "",
         true},
        {"a Host with a path", "GET /health HTTP/1.1\r\nHost: evil.example:80/x\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "", true},
        {"HTTP/1.0 without Host", "GET /health HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK", "", true},
        {"an absolute target",
         "GET http://127.0.0.1:" + port + "/health HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", ok, "",
         true},
        {"OPTIONS of a page", "OPTIONS /health HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD", true},
        {"PUT of a form", "PUT /app_bi.php HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed", "Allow: POST", true},
        {"a method nobody knows", "BREW /pot HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 501 Not Implemented", "", true},
        {"a target longer than the server takes",
         "GET /" + std::string(maxTarget, 'x') + " HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 414 URI Too Long",
         "", true},
    };
    for (const auto& e : exchanges) {
        // A fresh connection for each row, since the server closes the one before.
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.send(e.request)) << e.name;
        const auto reply = connection.readUntilClosed(5s);
        // Fatal, because the checks below read the reply.
        ASSERT_EQ(reply.has_value(), e.closes) << e.name;
        if (!reply) continue;
        EXPECT_EQ(reply->substr(0, reply->find("\r\n")), e.statusLine) << e.name << "\n" << *reply;
        if (!e.header.empty()) {
            // The line breaks on both sides make this match a whole header line: "Allow: GET,
            // HEAD" would not be found in "Allow: GET, HEAD, POST".
            EXPECT_NE(reply->find("\r\n" + e.header + "\r\n"), std::string::npos) << e.name;
        }
        // Nothing after the message was taken for a request of its own.
        EXPECT_EQ(reply->find("HTTP/1.", 1), std::string::npos) << e.name << "\n" << *reply;
    }
}

// An HTTP/1.0 client is never sent 100 Continue: it does not know it, and sends its body anyway.
TEST_F(RawExchange, OnlyHttp11IsToldToContinue) {
    const std::string body = "sendRequest=sluiten&tijd=4&uitgave=13&platform=and&medium=SP&AppGUID=x";
    // Both versions send the same head with the same Expect line, so the version is the only
    // difference between the two passes.
    for (const char* version : {"1.1", "1.0"}) {
        RawConnection connection(server.port());
        // Only the head goes out here. Its length announces a body that is held back until the
        // server has had its chance to ask for it.
        ASSERT_TRUE(connection.send(std::string("POST /app_bi.php HTTP/") + version +
                                    "\r\nHost: a\r\nExpect: 100-continue\r\nConnection: close\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n"));
        if (std::string(version) == "1.1") {
            // Read before the body is sent, which shows that the server asked for it instead of
            // answering after the fact. In the 1.0 pass nothing is awaited here, and an interim
            // answer would turn up in the reply read below.
            EXPECT_EQ(connection.readStatus(5s), 100);
        }
        ASSERT_TRUE(connection.send(body));
        const auto reply = connection.readUntilClosed(5s);
        ASSERT_TRUE(reply) << version;
        EXPECT_EQ(reply->find("100 Continue"), std::string::npos) << version << "\n" << *reply;
        // The empty line directly before the text means that the body of the final answer begins
        // with it.
        EXPECT_NE(reply->find("\r\n\r\nstatus=ok"), std::string::npos) << version << "\n" << *reply;
    }
}

}  // namespace
}  // namespace zdv::server::testing
