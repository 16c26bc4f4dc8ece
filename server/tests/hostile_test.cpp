// Requests an attacker would send: each is refused or made harmless within a second, nothing of
// it is stored, and /health keeps answering throughout.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "backend.h"
#include "raw_connection.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto deadline = 1s;       // for every refusal, and for /health meanwhile
constexpr int headTimeoutMs = 300;  // set for this server: a head slower than this is dropped
constexpr int closedWithoutReply = 0;
const std::string form = "application/x-www-form-urlencoded";

// Asks for /health every few milliseconds on a connection of its own until it goes.
class HealthWatch {
  public:
    explicit HealthWatch(const ServerProcess& server)
        : thread_([this, &server](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  auto cli = server.client(1);
                  const auto before = std::chrono::steady_clock::now();
                  const auto res = cli.Get("/health");
                  if (!res || res->status != 200 || std::chrono::steady_clock::now() - before > deadline)
                      ++late_;
                  ++asked_;
                  std::this_thread::sleep_for(20ms);
              }
          }) {}
    int late() const { return late_; }
    int asked() const { return asked_; }

  private:
    std::atomic<int> late_{0}, asked_{0};
    std::jthread thread_;
};

int rawStatus(const ServerProcess& server, const std::string& request) {
    RawConnection c(server.port());
    c.send(request);
    return c.readStatus(deadline);
}

int get(const ServerProcess& server, const std::string& target, httplib::Headers headers = {}) {
    auto cli = server.client(1);
    const auto res = cli.Get(target, headers);
    return res ? res->status : -1;
}

int post(const ServerProcess& server, const std::string& target, const std::string& body) {
    auto cli = server.client(1);
    const auto res = cli.Post(target, body, form);
    return res ? res->status : -1;
}

// The status /health gets while the given connections are held open.
int healthWhileHeld(const ServerProcess& server, int connections, bool dripping) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < connections; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port()));
        if (dripping) held.back()->send("G");
    }
    return get(server, "/health");
}

// Sends a head a byte at a time, slower than the server allows; closedWithoutReply when the
// server dropped it before it was complete.
int slowHead(const ServerProcess& server) {
    RawConnection c(server.port());
    const std::string head =
        "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(40, 'z') + "\r\n\r\n";
    for (const char byte : head) {
        if (!c.send(std::string(1, byte))) return closedWithoutReply;
        if (const int status = c.readStatus(30ms); status != -1) return status;
    }
    return c.readStatus(deadline);
}

std::string nestedProxy(const ServerProcess& server, int depth) {
    std::string url = server.base() + "img/radar.png";
    for (int i = 0; i < depth; ++i) url = server.base() + "xml_proxy.php?url=" + url;
    return "/xml_proxy.php?url=" + url;
}

struct Attack {
    const char* name;
    std::function<int(const ServerProcess&)> send;
    int status;  // or closedWithoutReply
};

const std::vector<Attack>& attacks() {
    static const std::vector<Attack> all{
        {"traversal out of the pictures",
         [](const auto& s) {
             return rawStatus(s, "GET /img/../../zandvoeter.sqlite HTTP/1.1\r\nHost: a\r\n\r\n");
         },
         404},
        {"encoded traversal out of the pictures",
         [](const auto& s) { return get(s, "/img/..%2F..%2Fzandvoeter.sqlite"); }, 404},
        {"traversal after an upload's name",
         [](const auto& s) { return get(s, "/cnt/ill/img_1k_.jpg%2F..%2F..%2Fzandvoeter.sqlite"); }, 404},
        {"traversal in a picture upload's name",
         [](const auto& s) { return post(s, "/saveImage.php?r=..%2F..%2Fx", jpeg(100)); }, 400},
        {"SQL in a report field",
         [](const auto& s) {
             return post(
                 s, "/app_bi.php",
                 "sendRequest=sluiten&tijd=4&uitgave=13&platform=and&medium=SP&AppGUID=%27%3B+DROP+TABLE+"
                 "stats");
         },
         400},
        {"SQL in an illustration code",
         [](const auto& s) {
             return post(s, "/content_save.php", "sendRequest=illu_id&tcode=x%27+OR+%271%27%3D%271");
         },
         404},
        {"proxy to another host",
         [](const auto& s) { return get(s, "/xml_proxy.php?url=http://10.0.0.1/a.png"); }, 403},
        {"proxy to another port of this host",
         [](const auto& s) { return get(s, "/xml_proxy.php?url=http://127.0.0.1:1/img/radar.png"); }, 403},
        {"proxy with a file address",
         [](const auto& s) { return get(s, "/xml_proxy.php?url=file:///etc/passwd"); }, 400},
        {"proxy with user info in the address",
         [](const auto& s) {
             return get(
                 s, "/xml_proxy.php?url=http://127.0.0.1:" + std::to_string(s.port()) + "@10.0.0.1/a.png");
         },
         400},
        {"proxy nested in itself", [](const auto& s) { return get(s, nestedProxy(s, 1)); }, 403},
        {"proxy nested twenty deep", [](const auto& s) { return get(s, nestedProxy(s, 20)); }, 403},
        {"proxy nested under an encoded name",
         [](const auto& s) {
             return get(
                 s, "/xml_proxy.php?url=" + s.base() + "xml%5Fproxy.php?url=" + s.base() + "img/radar.png");
         },
         403},
        {"proxy reached through the proxy under another name",
         [](const auto& s) {
             return get(s, "/xml_proxy.php?url=" + s.base() + "img/radar.png",
                        {{"Via", "1.1 zandvoeter-proxy"}});
         },
         508},
        {"declared body past the cap, refused before it is sent",
         [](const auto& s) {
             return rawStatus(
                 s, "POST /saveImage.php?r=1k HTTP/1.1\r\nHost: a\r\nContent-Length: 6000000\r\n\r\n");
         },
         413},
        {"absurd declared length",
         [](const auto& s) {
             return rawStatus(
                 s, "POST /app_bi.php HTTP/1.1\r\nHost: a\r\nContent-Length: 999999999999999\r\n\r\n");
         },
         413},
        {"chunked body past the cap",
         [](const auto& s) {
             auto cli = s.client(5);
             const std::string chunk = jpeg(64 * 1024);
             const auto res = cli.Post(
                 "/saveImage.php?r=1k",
                 [&](std::size_t offset, httplib::DataSink& sink) {
                     if (offset < 12u * 1024 * 1024) return sink.write(chunk.data(), chunk.size());
                     sink.done();
                     return true;
                 },
                 "application/octet-stream");
             return res ? res->status : -1;
         },
         413},
        {"form past its cap",
         [](const auto& s) {
             return post(s, "/app_bi.php",
                         "sendRequest=sluiten&tijd=4&uitgave=13&platform=and&medium=SP&AppGUID=x&pad=" +
                             std::string(300 * 1024, 'x'));
         },
         413},
        {"query string past the head's cap",
         [](const auto& s) { return get(s, "/site/rss.php?tem=" + std::string(100 * 1024, 'x')); }, 431},
        {"head slower than the set time", [](const auto& s) { return slowHead(s); }, closedWithoutReply},
        {"hundreds of idle connections", [](const auto& s) { return healthWhileHeld(s, 300, false); }, 200},
        {"a hundred heads left unfinished", [](const auto& s) { return healthWhileHeld(s, 100, true); }, 200},
        {"an e-mail address that makes a backtracking pattern explode",
         [](const auto& s) {
             std::string address = "a@a";
             while (address.size() < 91) address += ".a";
             return post(s, "/hier_adverteren.php", "bnaam=Piet&uitgave=13&email=" + address + "!");
         },
         400},
        {"bytes that are not UTF-8 in a tweet",
         [](const auto& s) {
             return post(s, "/intent/tweet/complete", "naam=Piet&text=vevuzu+%FF%FE%01hoi");
         },
         200},
    };
    return all;
}

class Hostile : public BackendTest {};
INSTANTIATE_TEST_SUITE_P(Both, Hostile, bothBackends, backendName);

TEST_P(Hostile, EveryAttackIsRefusedWithinASecondWhileHealthAnswers) {
    TempDir dir;
    const auto settings = dir.path() / "server.ini";
    std::ofstream(settings) << "head_timeout_ms=" << headTimeoutMs << "\n";
    const auto& db = store(dir.path() / "data");
    ServerProcess server(db, {"--settings", settings.string()});
    // An illustration to upload to, so that only the size can refuse the upload.
    ASSERT_EQ(
        post(server, "/content_save.php",
             "sendRequest=illu_basis&tcode=0.5&beschrijving=B&b_url=&gebruiker=0&partner=13&uitgave=13"),
        200);
    {
        const HealthWatch health(server);
        for (const auto& attack : attacks()) {
            const auto before = std::chrono::steady_clock::now();
            EXPECT_EQ(attack.send(server), attack.status) << attack.name;
            EXPECT_LT(std::chrono::steady_clock::now() - before, deadline) << attack.name;
        }
        EXPECT_EQ(health.late(), 0) << "of " << health.asked();
        EXPECT_GT(health.asked(), 0);
    }
    // Nothing of a refused request was kept, and what was stored keeps every reply well-formed.
    EXPECT_EQ(db.countRows("stats"), 0);
    EXPECT_EQ(db.countRows("enquiries"), 0);
    EXPECT_EQ(db.countRows("uploads"), 0);
    std::size_t files = 0;
    std::error_code none;
    for ([[maybe_unused]] const auto& f :
         std::filesystem::directory_iterator(dir.path() / "data" / "ill", none))
        ++files;
    EXPECT_EQ(files, 0u);
    const auto wall = server.client().Get("/tweets/wall.php?q=vevuzu&rpp=50");
    ASSERT_TRUE(wall);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(wall->body.c_str()));
    EXPECT_NE(wall->body.find("hoi"), std::string::npos);
}

}  // namespace
}  // namespace zdv::server::testing
