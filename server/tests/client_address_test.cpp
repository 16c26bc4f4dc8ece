// Behind HAProxy the server sees HAProxy's address on every connection; the PROXY protocol line
// HAProxy sends names the reader, and only a front end listed in the settings is believed.
#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>
#include <memory>

#include "backend.h"
#include "haproxy_process.h"
#include "proxy_header.h"
#include "raw_connection.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

using namespace std::chrono_literals;
using State = ProxyHeader::State;

TEST(ProxyHeader, ReadsTheClientOfAVersionOneLine) {
    const struct {
        std::string bytes;
        State state;
        std::string client;
        std::size_t length;
    } cases[] = {
        {"PROXY TCP4 192.0.2.7 127.0.0.1 51000 8470\r\nGET / HTTP/1.1\r\n", State::read, "192.0.2.7", 43},
        {"PROXY TCP6 2001:db8::7 ::1 51000 8470\r\n", State::read, "2001:db8::7", 39},
        {"PROXY UNKNOWN\r\n", State::read, "", 15},
        {"PROXY UNKNOWN 192.0.2.7 127.0.0.1 1 2\r\n", State::read, "", 39},
        {"GET / HTTP/1.1\r\n", State::absent, "", 0},
        {"PROXX", State::absent, "", 0},
        {"", State::incomplete, "", 0},
        {"PRO", State::incomplete, "", 0},
        {"PROXY TCP4 192.0.2.7 127.0.0.1 51000 84", State::incomplete, "", 0},
        {"PROXY TCP4 192.0.2.7 127.0.0.1 51000\r\n", State::invalid, "", 0},
        {"PROXY TCP4 192.0.2.7 127.0.0.1 51000 8470 9\r\n", State::invalid, "", 0},
        {"PROXY TCP4 2001:db8::7 127.0.0.1 1 2\r\n", State::invalid, "", 0},
        {"PROXY TCP6 192.0.2.7 ::1 1 2\r\n", State::invalid, "", 0},
        {"PROXY TCP4 192.0.2.300 127.0.0.1 1 2\r\n", State::invalid, "", 0},
        {"PROXY TCP4 192.0.2.7 127.0.0.1 65536 2\r\n", State::invalid, "", 0},
        {"PROXY TCP4 192.0.2.7 127.0.0.1 065 2\r\n", State::invalid, "", 0},
        {"PROXY TCP4  192.0.2.7 127.0.0.1 1 2\r\n", State::invalid, "", 0},
        {"PROXY UDP4 192.0.2.7 127.0.0.1 1 2\r\n", State::invalid, "", 0},
        // The longest line the protocol allows is read; one byte more is refused.
        {"PROXY UNKNOWN " + std::string(maxProxyLine - 16, 'x') + "\r\n", State::read, "", maxProxyLine},
        {"PROXY UNKNOWN " + std::string(maxProxyLine - 15, 'x') + "\r\n", State::invalid, "", 0},
        {"PROXY UNKNOWN " + std::string(200, 'x'), State::invalid, "", 0},
    };
    for (const auto& c : cases) {
        const auto header = readProxyHeader(c.bytes);
        EXPECT_EQ(header.state, c.state) << c.bytes;
        if (c.state != State::read) continue;
        EXPECT_EQ(header.client, c.client) << c.bytes;
        EXPECT_EQ(header.length, c.length) << c.bytes;
    }
}

std::string editorsRequest(const std::string& password) {
    return "GET /redactie HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " +
           httplib::make_basic_authentication_header("redactie", password).second +
           "\r\nConnection: close\r\n\r\n";
}

// The status of the editors' page asked with password from the loopback address from.
int editorsStatus(int port, const std::string& from, const std::string& password,
                  const std::string& prefix = {}) {
    RawConnection connection(port, from);
    if (!connection.connected() || !connection.send(prefix + editorsRequest(password))) return -1;
    return connection.readStatus(5s);
}

class ClientAddress : public BackendTest {};
INSTANTIATE_TEST_SUITE_P(Both, ClientAddress, bothBackends, backendName);

// One client guessing behind HAProxy is held back; another client behind the same HAProxy, and
// HAProxy's own address, are not.
TEST_P(ClientAddress, WrongGuessesBehindHaproxyHoldBackOnlyTheirClient) {
    TempDir dir;
    const auto& db = store(dir.path() / "one");
    auto options = withEditorPassword(dir.path());
    options.insert(options.end(), {"--trusted-proxies", "127.0.0.1"});
    ServerProcess one(db, options);
    // On PostgreSQL a second instance shares the count; on SQLite HAProxy sends both ways to one.
    std::unique_ptr<ServerProcess> two;
    if (GetParam() == Backend::postgres) {
        auto second = db.options();
        second.insert(second.end(), options.begin(), options.end());
        two = std::make_unique<ServerProcess>(dir.path() / "two", second);
    }
    const HaproxyProcess proxy(one.port(), two ? two->port() : one.port());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(editorsStatus(proxy.port(), "127.0.0.2", "fout"), 401) << i;
    EXPECT_EQ(editorsStatus(proxy.port(), "127.0.0.2", editorPassword), 429);
    EXPECT_EQ(editorsStatus(proxy.port(), "127.0.0.3", editorPassword), 200);
    EXPECT_EQ(editorsStatus(proxy.port(), "127.0.0.1", editorPassword), 200);
    EXPECT_EQ(db.rows("SELECT client, failures FROM editor_logins"), std::vector<std::string>{"127.0.0.2|5"});
}

// A PROXY line is believed only from a listed front end: from anyone else it is no HTTP at all.
TEST_P(ClientAddress, APeerNotListedCannotNameAnotherClient) {
    TempDir dir;
    const auto& db = store(dir.path() / "data");
    auto options = withEditorPassword(dir.path());
    options.insert(options.end(), {"--trusted-proxies", "127.0.0.9"});
    ServerProcess server(db, options);
    const std::string forged = "PROXY TCP4 192.0.2.7 127.0.0.1 51000 8470\r\n";
    EXPECT_EQ(editorsStatus(server.port(), "127.0.0.2", "fout", forged), 400);
    EXPECT_EQ(editorsStatus(server.port(), "127.0.0.2", "fout"), 401);
    EXPECT_EQ(editorsStatus(server.port(), "127.0.0.9", "fout", forged), 401);
    EXPECT_EQ(editorsStatus(server.port(), "127.0.0.9", "fout", "PROXY TCP4 192.0.2.7 127.0.0.1 51000\r\n"),
              400);
    EXPECT_EQ(db.rows("SELECT client, failures FROM editor_logins ORDER BY client"),
              (std::vector<std::string>{"127.0.0.2|1", "192.0.2.7|1"}));
}

}  // namespace
}  // namespace zdv::server::testing
