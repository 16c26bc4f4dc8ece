// Requests an attacker would send: each is refused or made harmless within a second, nothing of
// it is stored, and /health and a reader's tip keep answering throughout.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "backend.h"
#include "fake_host.h"
#include "raw_connection.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto deadline = 1s;       // for every refusal, and for /health meanwhile
constexpr int headTimeoutMs = 300;  // set for this server: a head slower than this is dropped
constexpr int closedWithoutReply = 0;
constexpr int proxyTimeoutMs = 500;  // a whole image fetch, set for this server
constexpr int proxyFetches = 4;      // image fetches at once, set for this server
const std::string form = "application/x-www-form-urlencoded";
// The title is what the row count at the end of the test looks for, so no other tip here may use
// it.
const std::string resentTip =
    "sendRequest=tip_artikel&titel=Nogmaals&artikel=Tweemaal&uitgave=13&AppGUID=0A1B2C3D-4E5F-6071-8293-"
    "A4B5C6D7E8F9";

// The title comes last and stays open, so that a counter can be appended: the tips are titled
// "Wacht 0", "Wacht 1" and so on, and none counts as a repeat of resentTip.
const std::string watchTip =
    "sendRequest=tip_artikel&artikel=Wachtend&uitgave=13&AppGUID=0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9&titel="
    "Wacht+";

// Asks for /health and sends a tip every few milliseconds, each on a connection of its own, until
// it goes; an answer that does not come within the deadline is late.
class HealthWatch {
  public:
    // The thread keeps a reference to the server, which therefore has to outlive the watch.
    explicit HealthWatch(const ServerProcess& server)
        : thread_([this, &server](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  for (const bool tip : {false, true}) {
                      auto cli = server.client(10);
                      const auto before = std::chrono::steady_clock::now();
                      const auto res = tip ? cli.Post("/content_control_file.php",
                                                      watchTip + std::to_string(asked_.load()), form)
                                           : cli.Get("/health");
                      // No answer, a status other than 200 and an answer after more than a second
                      // all count as late.
                      if (!res || res->status != 200 || std::chrono::steady_clock::now() - before > deadline)
                          ++late_;
                      ++asked_;
                  }
                  std::this_thread::sleep_for(20ms);
              }
          }) {}
    int late() const { return late_; }
    int asked() const { return asked_; }

  private:
    // Declared before thread_, so the counters exist when the thread starts; members go in reverse
    // order, so the thread is stopped and joined before they do.
    std::atomic<int> late_{0}, asked_{0};
    std::jthread thread_;
};

// Sends the text exactly as written, which allows a path with dots in it or a declared body that
// never follows.
int rawStatus(const ServerProcess& server, const std::string& request) {
    RawConnection c(server.port());
    c.send(request);
    return c.readStatus(deadline);
}

// A request without any reply gives -1, which differs from closedWithoutReply (0), so a failed
// request cannot pass for a head the server was meant to drop.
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
    // The list keeps the connections open until the function returns, which is after /health has
    // been answered.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < connections; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port()));
        // A lone "G" begins a request line that never ends, so the server is left waiting for the
        // rest of a head.
        if (dripping) held.back()->send("G");
    }
    return get(server, "/health");
}

// Sends a head a byte at a time, slower than the server allows; closedWithoutReply when the
// server dropped it before it was complete.
int slowHead(const ServerProcess& server) {
    RawConnection c(server.port());
    // The head is 91 bytes long. At 30 ms a byte it would take about 2.7 s, so the 300 ms limit
    // passes after some ten bytes.
    const std::string head =
        "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(40, 'z') + "\r\n\r\n";
    for (const char byte : head) {
        // A send that fails means the server has closed the connection.
        if (!c.send(std::string(1, byte))) return closedWithoutReply;
        // Serves as the pause between bytes too: -1 means that no status came within the 30 ms,
        // and the next byte follows.
        if (const int status = c.readStatus(30ms); status != -1) return status;
    }
    return c.readStatus(deadline);
}

std::string nestedProxy(const ServerProcess& server, int depth) {
    std::string url = server.base() + "img/radar.png";
    // Each round wraps the address once more and the return adds the outermost call, so depth 1 is
    // the proxy asked to fetch from the proxy, and depth 20 makes 21 calls in a row.
    for (int i = 0; i < depth; ++i) url = server.base() + "xml_proxy.php?url=" + url;
    return "/xml_proxy.php?url=" + url;
}

// The path is arbitrary, since a FakeHost sends the same reply whatever is asked.
int proxied(const ServerProcess& server, const FakeHost& host) {
    return get(server, "/xml_proxy.php?url=http://" + host.hostAndPort() + "/foto.jpg");
}

// The fetches the proxy may run at once are all held by a slow host: the next is refused at once.
int pastTheCap(const ServerProcess& server, const FakeHost& slow) {
    std::vector<std::jthread> held;
    for (int i = 0; i < proxyFetches; ++i) held.emplace_back([&] { proxied(server, slow); });
    // Gives the four threads time to get their fetches under way, so that the fifth finds no place
    // left.
    std::this_thread::sleep_for(150ms);
    // The status is taken first, then the threads are joined as held goes. The time measured for
    // this case thus includes the held fetches, which the 500 ms proxy limit ends within the
    // one-second deadline.
    return proxied(server, slow);
}

int guessing(const ServerProcess& server) {
    auto cli = server.client(1);
    cli.set_basic_auth("redactie", "raden");
    int status = -1;
    // Six wrong passwords in a row, of which the last status counts: the server has to have begun
    // refusing by the sixth try.
    for (int i = 0; i <= 5; ++i)
        if (const auto res = cli.Get("/redactie")) status = res->status;
    return status;
}

// The first status is dropped and the second returned. That the repeat left no second row is
// checked at the end of the test.
int twice(const std::function<int()>& send) {
    send();
    return send();
}

struct Hosts {
    FakeHost slow{httpReply("image/jpeg", std::string(200, 'x')), 100ms};
    FakeHost mislabelled{httpReply("image/jpeg; text/html", "<html><script>alert(1)</script></html>")};
    FakeHost unlabelledHtml{httpReply("image/jpeg", "<html><script>alert(1)</script></html>")};
    // A picture's first bytes, but two types: the client would be left to choose one.
    FakeHost doubledType{
        httpReply("image/jpeg\r\nContent-Type: text/html", std::string("\xFF\xD8\xFF\xE0") + "<html>")};
};

// One case: send performs it from start to end and returns a status, which has to equal the
// expected one exactly.
struct Attack {
    const char* name;
    std::function<int(const ServerProcess&)> send;
    int status;  // or closedWithoutReply
};

std::vector<Attack> attacks(const Hosts& hosts) {
    return {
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
         [](const auto& s) { return get(s, "/site/rss.php?tem=" + std::string(100 * 1024, 'x')); }, 414},
        {"head slower than the set time", [](const auto& s) { return slowHead(s); }, 408},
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
        {"a stranger's upload to a reader's photo",
         [](const auto& s) {
             auto cli = s.client(1);
             const auto res =
                 cli.Post("/saveImage.php?r=1g", encodedJpeg(64, 64), "application/octet-stream");
             return res ? res->status : -1;
         },
         403},
        {"a reader's photo fetched before it is published",
         [](const auto& s) { return get(s, "/cnt/ill/img_1k_.jpg"); }, 404},
        {"a tip sent again",
         [](const auto& s) { return twice([&] { return post(s, "/content_control_file.php", resentTip); }); },
         200},
        {"an image host that sends a byte now and then",
         [&hosts](const auto& s) { return proxied(s, hosts.slow); }, 504},
        {"more image fetches at once than allowed",
         [&hosts](const auto& s) { return pastTheCap(s, hosts.slow); }, 503},
        {"a page labelled as an image and a page",
         [&hosts](const auto& s) { return proxied(s, hosts.mislabelled); }, 502},
        {"a page labelled as an image", [&hosts](const auto& s) { return proxied(s, hosts.unlabelledHtml); },
         502},
        {"an image with a second type", [&hosts](const auto& s) { return proxied(s, hosts.doubledType); },
         502},
        {"guessing the editors' password", [](const auto& s) { return guessing(s); }, 429},
    };
}

class Hostile : public BackendTest {};
// Runs the test once for each storage backend; GetParam() tells the checks at the end which one is
// in use.
INSTANTIATE_TEST_SUITE_P(Both, Hostile, bothBackends, backendName);

TEST_P(Hostile, EveryAttackIsRefusedWithinASecondWhileHealthAndATipAnswer) {
    TempDir dir;
    const Hosts hosts;
    const auto settings = dir.path() / "server.ini";
    std::ofstream(settings) << "head_timeout_ms=" << headTimeoutMs << "\nproxy_timeout_ms=" << proxyTimeoutMs
                            << "\nproxy_fetches=" << proxyFetches
                            << "\neditor_password=zeewind\nproxy_allow=" << hosts.slow.hostAndPort() << ","
                            << hosts.mislabelled.hostAndPort() << "," << hosts.unlabelledHtml.hostAndPort()
                            << "," << hosts.doubledType.hostAndPort() << "\n";
    const auto& db = store(dir.path() / "data");
    ServerProcess server(db, {"--settings", settings.string()});
    // An illustration with a photo, so that only the size can refuse an upload to it.
    auto reader = server.client();
    const std::string key = registerIllustration(reader, "0.5");
    ASSERT_FALSE(key.empty());
    const std::string photo = encodedJpeg(100, 100);
    ASSERT_EQ(reader.Post(uploadTarget("1k", key), photo, "application/octet-stream")->status, 200);
    {
        const HealthWatch health(server);
        for (const auto& attack : attacks(hosts)) {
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
    EXPECT_EQ(db.countRows("uploads"), 1);
    EXPECT_EQ(db.countRows("tips", "titel = 'Nogmaals'"), 1);
    // The first upload is kept: as a file beside SQLite, as the row's bytes in PostgreSQL.
    if (GetParam() == Backend::postgres) {
        std::string hex;
        for (const unsigned char b : photo)
            hex += "0123456789abcdef"[b >> 4] + std::string(1, "0123456789abcdef"[b & 15]);
        EXPECT_EQ(db.rows("SELECT encode(data, 'hex') FROM uploads"), std::vector<std::string>{hex});
    }
    std::size_t files = 0;
    std::error_code none;
    for (const auto& f : std::filesystem::directory_iterator(dir.path() / "data" / "ill", none)) {
        std::ifstream in(f.path(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), photo) << "the first upload is kept";
        ++files;
    }
    EXPECT_EQ(files, GetParam() == Backend::sqlite ? 1u : 0u);
    const auto wall = server.client().Get("/tweets/wall.php?q=vevuzu&rpp=50");
    ASSERT_TRUE(wall);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(wall->body.c_str()));
    EXPECT_NE(wall->body.find("hoi"), std::string::npos);
}

}  // namespace
}  // namespace zdv::server::testing
