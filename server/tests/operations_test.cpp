// What an operator watches: /metrics after known traffic, who may read it, and the log's lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "access_log.h"
#include "address_list.h"
#include "backend.h"
#include "fake_host.h"
#include "metrics.h"
#include "postgres_cluster.h"
#include "raw_connection.h"
#include "server_process.h"

namespace zdv::server::testing {
namespace {

// A file that is not there yet reads as empty, so a caller may poll for a log before its first
// line.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The samples of a scrape, "name{labels}" to value; empty when it was refused.
std::map<std::string, double> scrape(const ServerProcess& server) {
    std::map<std::string, double> samples;
    const auto res = server.client().Get("/metrics");
    // A failed request and a refused one look the same to the caller: no samples.
    if (!res || res->status != 200) return samples;
    std::istringstream lines(res->body);
    for (std::string line; std::getline(lines, line);) {
        // Comment lines of the exposition format, such as HELP and TYPE, hold no sample.
        if (line.empty() || line[0] == '#') continue;
        // Split at the last space, because a label's value may hold spaces itself. What follows it
        // must be the value: a timestamp after it would be taken for the value instead.
        const auto space = line.rfind(' ');
        samples[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    return samples;
}

std::filesystem::path writeSettings(const std::filesystem::path& folder, const std::string& text) {
    std::filesystem::create_directories(folder);
    const auto file = folder / "server.ini";
    // The temporary stream is closed at the end of this statement, so the text is on file before a
    // server is started with it.
    std::ofstream(file) << text;
    return file;
}

TEST(Metrics, CountWhatWasAskedAnsweredAndRefused) {
    TempDir dir;
    // An image host that takes its time, so that one fetch is running while the next comes.
    const FakeHost slow(httpReply("image/png", "\x89PNG\r\n\x1a\n"), std::chrono::milliseconds(10));
    // One fetch at a time makes the second one a refusal, and the fake host is named as allowed so
    // that the first can go through.
    const auto settings =
        writeSettings(dir.path() / "etc",
                      "proxy_fetches=1\nproxy_timeout_ms=5000\nproxy_allow=" + slow.hostAndPort() + "\n");
    ServerProcess server(dir.path() / "data", {"--settings", settings.string()});
    auto cli = server.client();
    // The baseline for the counters, taken before the traffic below.
    const auto before = scrape(server);
    ASSERT_FALSE(before.empty());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(cli.Get("/health")->status, 200);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(cli.Get("/artikel.php?id=999999")->status, 404);
    // A path that no route serves is counted under the route "none", not under its own name.
    ASSERT_EQ(cli.Get("/nergens")->status, 404);
    ASSERT_EQ(cli.Get("/img/radar.png")->status, 200);
    const std::string key = registerIllustration(cli, "0.77");
    ASSERT_FALSE(key.empty());
    // The uploads run through the refusals in turn: no key at all is malformed, a key with a
    // character too many is refused, and the right key with bytes that are no JPEG is 415. Each
    // reason must then stand at one.
    ASSERT_EQ(cli.Post("/saveImage.php?r=x", jpeg(100), "application/octet-stream")->status, 400);
    ASSERT_EQ(cli.Post(uploadTarget("1k", key + "0"), jpeg(100), "application/octet-stream")->status, 403);
    ASSERT_EQ(cli.Post(uploadTarget("1k", key), std::string(100, 'x'), "application/octet-stream")->status,
              415);
    // Still accepted after the 415 above: a refused picture does not use up the slot. This one
    // does, which the conflict below depends on.
    ASSERT_EQ(cli.Post(uploadTarget("1k", key), encodedJpeg(40, 30), "application/octet-stream")->status,
              200);
    // Another picture for the slot taken.
    ASSERT_EQ(cli.Post(uploadTarget("1k", key), encodedJpeg(30, 40), "application/octet-stream")->status,
              409);

    const std::string picture = "/xml_proxy.php?url=http://" + slow.hostAndPort() + "/a.png";
    // Started on a thread at once; without the launch policy the call might wait until get() and
    // the two fetches would not overlap. It has a client of its own, as cli sends the second
    // request meanwhile.
    auto first = std::async(std::launch::async, [&] { return server.client().Get(picture)->status; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the gauge shows the first fetch running, otherwise the second might arrive
    // before it and be the one let through. A missing sample reads as 0, and after ten seconds the
    // checks below decide.
    while (scrape(server)["zandvoeter_proxy_fetches_running"] < 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(cli.Get(picture)->status, 503) << "a second fetch while the only one allowed runs";
    // Awaited before the next scrape, so that the running gauge can be expected back at 0.
    EXPECT_EQ(first.get(), 200);

    auto m = scrape(server);
    // Counts since the first scrape (the start-up check asked for /health before it).
    const std::map<std::string, double> expected{
        {R"(zandvoeter_http_requests_total{route="/health",status="200"})", 3},
        {R"(zandvoeter_http_requests_total{route="/artikel.php",status="404"})", 2},
        {R"(zandvoeter_http_requests_total{route="none",status="404"})", 1},
        {R"(zandvoeter_http_requests_total{route="/img/*",status="200"})", 1},
        {R"(zandvoeter_http_requests_total{route="/content_save.php",status="200"})", 1},
        {R"(zandvoeter_http_request_duration_seconds_count{route="/health"})", 3},
        {R"(zandvoeter_http_request_duration_seconds_bucket{route="/health",le="+Inf"})", 3},
        {R"(zandvoeter_http_request_duration_seconds_bucket{route="/health",le="10"})", 3},
        {R"(zandvoeter_uploads_refused_total{reason="malformed"})", 1},
        {R"(zandvoeter_uploads_refused_total{reason="key_refused"})", 1},
        {R"(zandvoeter_uploads_refused_total{reason="not_jpeg"})", 1},
        {R"(zandvoeter_uploads_refused_total{reason="already_received"})", 1},
        {"zandvoeter_proxy_fetches_running", 0},
        {"zandvoeter_proxy_fetches_refused_total", 1},
        {"zandvoeter_db_write_queue_depth", 0},
        {"zandvoeter_db_errors_total", 0},
        {"zandvoeter_db_retries_total", 0},
    };
    for (const auto& [sample, value] : expected) {
        // Checked before the map is indexed: indexing would insert a missing sample as 0, and the
        // rows that expect 0 would pass without the server reporting them.
        ASSERT_TRUE(m.contains(sample)) << sample;
        // Counters and histogram samples are compared as growth since the baseline; the gauges,
        // whose names have neither part, as they stand. A counter that was not in the first scrape
        // starts from 0.
        const bool counted =
            sample.find("_total") != std::string::npos || sample.find("_seconds") != std::string::npos;
        const auto was = counted && before.contains(sample) ? before.at(sample) : 0.0;
        EXPECT_EQ(m[sample] - was, value) << sample;
    }
    // The registration and the stored upload were two writes, in as many batches or fewer.
    EXPECT_GE(m["zandvoeter_db_write_batch_size_count"], 1);
    // The sum of the batch sizes is the number of writes, however they were grouped: two batches
    // of 1 and one batch of 2 both give 2.
    EXPECT_EQ(m["zandvoeter_db_write_batch_size_sum"] - before.at("zandvoeter_db_write_batch_size_sum"), 2);
    EXPECT_GE(m[R"(zandvoeter_http_requests_total{route="/metrics",status="200"})"], 1) << "earlier scrapes";
}

// A write that meets a lost connection to PostgreSQL is an error; the one after it, on a connection
// opened again, is not.
TEST(Metrics, CountALostDatabaseAsAnError) {
    TempDir dir;
    // Declared before the server, so that the database outlives the server that uses it.
    const Store db(Backend::postgres, dir.path());
    ServerProcess server(db);
    auto cli = server.client();
    // The lookup throws when the sample is missing or the scrape refused, so neither can pass for
    // zero errors.
    const auto errors = [&] { return scrape(server).at("zandvoeter_db_errors_total"); };
    const double before = errors();
    const std::string enquiry = "bnaam=Piet&email=piet%40zand.nl&uitgave=13";
    std::string error;
    // Ends each session on this database except the one running the query. The server's
    // connections are cut from outside, and it learns of it at its next use of them.
    ASSERT_TRUE(execute(db.uri(),
                        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                        "current_database() AND pid <> pg_backend_pid()",
                        error))
        << error;
    ASSERT_EQ(cli.Post("/hier_adverteren.php", enquiry, "application/x-www-form-urlencoded")->status, 503);
    const double afterLoss = errors();
    // At least one, as a single loss may be counted by more than one connection or step.
    EXPECT_GE(afterLoss - before, 1);
    ASSERT_EQ(cli.Post("/hier_adverteren.php", enquiry, "application/x-www-form-urlencoded")->status, 200);
    // Compared exactly: the write that succeeded on the new connection may add no error.
    EXPECT_EQ(errors(), afterLoss);
}

TEST(Metrics, AreOpenOnlyToTheAddressesTheSettingsAllow) {
    const struct {
        const char* allow;  // nullptr: the setting left out
        const char* from;   // the peer's loopback address
        const char* named;  // the client a trusted front end names in a PROXY line, or nullptr
        int status;
    } cases[] = {
        {nullptr, "127.0.0.1", nullptr, 200},
        {nullptr, "127.0.0.2", nullptr, 403},
        {"127.0.0.0/8", "127.0.0.2", nullptr, 200},
        {"127.0.0.1/32", "127.0.0.2", nullptr, 403},
        {"10.0.0.0/8, 127.0.0.2", "127.0.0.2", nullptr, 200},
        {"192.0.2.0/24", "127.0.0.1", nullptr, 403},
        {"::1", "127.0.0.1", nullptr, 403},
        {"", "127.0.0.1", nullptr, 403},
        // Behind the front end the list is of real clients, not of the front end.
        {nullptr, "127.0.0.1", "203.0.113.7", 403},
        {"203.0.113.0/24", "127.0.0.1", "203.0.113.7", 200},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // A null setting writes no line at all, which is what brings the default into play.
        const std::string allow = c.allow ? std::string("metrics_allow=") + c.allow + "\n" : "";
        // The front end's address is trusted in each case, also where no PROXY line is sent. Such
        // a peer then counts under its own address, as the first case shows.
        const auto settings = writeSettings(dir.path() / "etc", allow + "trusted_proxies=127.0.0.1\n");
        ServerProcess server(dir.path() / "data", {"--settings", settings.string()});
        RawConnection connection(server.port(), c.from);
        ASSERT_TRUE(connection.connected()) << c.from;
        // The line goes before the request on the same connection: protocol, client address,
        // server address, client port, server port. The first address is the one the list is held
        // against.
        const std::string proxyLine =
            c.named ? std::string("PROXY TCP4 ") + c.named + " 127.0.0.1 51000 8470\r\n" : std::string();
        ASSERT_TRUE(connection.send(proxyLine + "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        EXPECT_EQ(connection.readStatus(std::chrono::seconds(5)), c.status)
            << (c.allow ? c.allow : "(default)") << " from " << c.from << " naming "
            << (c.named ? c.named : "-");
    }
}

TEST(AddressList, MatchesAddressesAndNetworks) {
    const struct {
        const char* list;
        const char* client;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"10.1.2.0/24", "10.1.2.255", true},
        {"10.1.2.0/24", "10.1.3.0", false},
        {"10.1.2.0/23", "10.1.3.0", true},
        {"10.1.2.128/25", "10.1.2.127", false},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"127.0.0.1", "::ffff:127.0.0.1", true},
        {"::1", "::1", true},
        {"::1", "127.0.0.1", false},
        {"fd00::/8", "fd12:3456::1", true},
        {"fd00::/8", "fe80::1", false},
        {"", "127.0.0.1", false},
        {"127.0.0.1", "", false},
        {"127.0.0.1", "niet-een-adres", false},
    };
    for (const auto& c : cases) {
        // An empty list parses and matches nobody. A client that is empty or no address is simply
        // not in the list; it is no error.
        const auto list = AddressList::parse(c.list);
        ASSERT_TRUE(list) << c.list;
        EXPECT_EQ(list->contains(c.client), c.allowed) << c.list << " / " << c.client;
    }
    // A prefix past 32 or 128 bits, a prefix without digits or with a letter after them, an
    // address short of a part and a host name each make parsing fail, so a mistyped setting is not
    // half applied.
    for (const char* bad : {"10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0/8", "localhost", "10.0.0.0/8x"})
        EXPECT_FALSE(AddressList::parse(bad)) << bad;
}

// Standard error of the servers started while this lives goes to fd.
class ErrorsTo {
  public:
    // Keeps a duplicate of the present standard error, then puts fd in its place. A server started
    // now inherits that; the test's own error output goes there too for as long as this object
    // lives.
    explicit ErrorsTo(int fd) : saved_(dup(STDERR_FILENO)) { dup2(fd, STDERR_FILENO); }
    ~ErrorsTo() {
        // Gives the test its own standard error back. Servers already running keep the descriptor
        // they inherited.
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    ErrorsTo(const ErrorsTo&) = delete;
    ErrorsTo& operator=(const ErrorsTo&) = delete;

  private:
    // Owned by this object: the duplicate to restore from, closed in the destructor.
    int saved_;
};

// Starts a server in `folder` whose standard error, its log, goes to the file `log`.
void startLoggingTo(std::optional<ServerProcess>& server, const std::filesystem::path& log,
                    const std::filesystem::path& folder, const std::vector<std::string>& options) {
    // Emptied on opening, so the file holds the lines of this server alone.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const ErrorsTo errors(fd);
    // Standard error now refers to the file by itself, so this descriptor is no longer needed and
    // is not passed on to the server.
    close(fd);
    // Must happen while `errors` is alive, for the server takes its standard error over at its
    // start.
    server.emplace(folder, options);
}

// A value on a bound is counted in that bucket; the least bit above it, in the next.
TEST(Metrics, HistogramBucketsIncludeTheirBound) {
    using std::chrono::nanoseconds;
    // 1,000,000 ns is exactly 0.001 s and stays in that bucket; one nanosecond more falls to
    // 0.0025. Likewise a batch of 4 is counted under "4" and a batch of 5 under "8". The last row
    // lies above the highest bound of both histograms, so only "+Inf" counts it.
    const struct {
        nanoseconds took;
        std::size_t batch;
        const char* durationBucket;  // the lowest bucket that counts it
        const char* batchBucket;
    } cases[] = {
        {nanoseconds(1000000), 4, "0.001", "4"},
        {nanoseconds(1000001), 5, "0.0025", "8"},
        {nanoseconds(500000), 1, "0.0005", "1"},
        {nanoseconds(10000000001), 4097, "+Inf", "+Inf"},
    };
    for (const auto& c : cases) {
        // New for each row, so that a bucket holds 0 or 1; the patterns below look for the 1.
        Metrics metrics;
        metrics.answered("/health", 200, c.took);
        metrics.writerBatch(c.batch);
        const std::string text = metrics.text({});
        std::string lowestDuration, lowestBatch;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            // Buckets are cumulative: from the one that fits upwards they all read 1. Only the
            // first match is kept, which is the lowest bucket as long as they are written in
            // rising order.
            if (lowestDuration.empty() &&
                std::regex_match(
                    line, m,
                    std::regex(
                        R"re(zandvoeter_http_request_duration_seconds_bucket\{route="/health",le="([^"]+)"\} 1)re")))
                lowestDuration = m[1];
            if (lowestBatch.empty() &&
                std::regex_match(
                    line, m, std::regex(R"re(zandvoeter_db_write_batch_size_bucket\{le="([^"]+)"\} 1)re")))
                lowestBatch = m[1];
        }
        EXPECT_EQ(lowestDuration, c.durationBucket) << c.took.count() << " ns";
        EXPECT_EQ(lowestBatch, c.batchBucket) << c.batch << " writes";
    }
}

// What an answer's line says of its level, on both sides of 400 and 500; and what log_level leaves out.
TEST(Log, LevelsFollowTheStatus) {
    // The pairs 399 and 400, and 499 and 500, stand on either side of the two borders.
    const struct {
        int status;
        const char* level;
    } cases[] = {{200, "info"},    {399, "info"},  {400, "warning"},
                 {499, "warning"}, {500, "error"}, {503, "error"}};
    for (const auto& c : cases) {
        const Answered answer{"GET", "/x", c.status, std::chrono::milliseconds(1), "127.0.0.1"};
        const auto line = AccessLog::answerLine(answer, std::chrono::system_clock::now());
        EXPECT_NE(line.find(std::string("\"level\":\"") + c.level + "\""), std::string::npos) << line;
    }
    TempDir dir;
    const auto log = dir.path() / "server.log";
    {
        std::optional<ServerProcess> server;
        // With the level at warning, the 200 below must leave no line and the 404 must leave one.
        startLoggingTo(server, log, dir.path() / "data",
                       {"--settings", writeSettings(dir.path() / "etc", "log_level=warning\n").string()});
        auto cli = server->client();
        ASSERT_EQ(cli.Get("/health")->status, 200);
        ASSERT_EQ(cli.Get("/nergens")->status, 404);
        // An answer is logged once it has gone out, by the log's own thread: wait for its line
        // before stopping. Lines keep their order, so the 200's would stand before it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readAll(log).find("\"route\":\"none\",\"status\":404") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        server->stop();
    }
    // Read after the server has stopped, when nothing more can be added. The 404's line shows that
    // the log was working, so the absence of the 200's line means it was left out.
    const auto text = readAll(log);
    EXPECT_EQ(text.find("\"route\":\"/health\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"route\":\"none\",\"status\":404"), std::string::npos) << text;
}

// An answer's line in full: the time to the millisecond in UTC (rounded down), the duration to
// the microsecond, and what JSON must escape escaped.
TEST(Log, AnAnswersLineSpellsTimeDurationAndEscapes) {
    using namespace std::chrono;
    // Builds a moment from a UTC day and the time within it, independent of the time zone of the
    // machine.
    const auto at = [](sys_days day, milliseconds ms) { return system_clock::time_point(day + ms); };
    const struct {
        system_clock::time_point at;
        nanoseconds took;
        const char* route;
        const char* expected;
    } cases[] = {
        {at(sys_days{1970y / 1 / 1}, 0ms), 0ns, "/health",
         R"({"time":"1970-01-01T00:00:00.000Z","level":"info","method":"GET","route":"/health","status":200,"duration_ms":0.000,"client":"::1"})"},
        {at(sys_days{2024y / 2 / 29}, 23h + 59min + 59s + 999ms) + 999us, 1234567ns, "/a\"b\\c",
         R"({"time":"2024-02-29T23:59:59.999Z","level":"info","method":"GET","route":"/a\"b\\c","status":200,"duration_ms":1.235,"client":"::1"})"},
        {at(sys_days{2031y / 12 / 9}, 8h + 7min + 6s + 5ms), 10s, "/x\ny\x01",
         R"({"time":"2031-12-09T08:07:06.005Z","level":"info","method":"GET","route":"/x\u000ay\u0001","status":200,"duration_ms":10000.000,"client":"::1"})"},
    };
    for (const auto& c : cases) {
        const Answered answer{"GET", c.route, 200, c.took, "::1"};
        // The line brings its own line break, exactly one.
        EXPECT_EQ(AccessLog::answerLine(answer, c.at), std::string(c.expected) + "\n");
    }
}

TEST(Log, IsOneJsonObjectALineWithoutWhatReadersSentOrSecrets) {
    TempDir dir;
    const auto log = dir.path() / "server.log";
    {
        std::optional<ServerProcess> server;
        const auto options = withEditorPassword(dir.path() / "etc");
        // The last option is the path of the settings file. Appending keeps the password setting
        // already in it, and the file is closed again before the server starts.
        std::ofstream(options.back(), std::ios::app) << "trusted_proxies=127.0.0.1\n";
        startLoggingTo(server, log, dir.path() / "data", options);
        // Through a front end: the client it names is the one logged.
        RawConnection front(server->port());
        ASSERT_TRUE(front.send(
            "PROXY TCP4 203.0.113.7 127.0.0.1 51000 8470\r\nGET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(front.readStatus(std::chrono::seconds(5)), 200);
        // Refused before any route: told with its reason, in the same form.
        RawConnection odd(server->port());
        // Sent without a PROXY line, so the refusal names the peer's own address. It is expected
        // as a message with its reason, not as the line of an answered route.
        ASSERT_TRUE(odd.send("BREW /koffie HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(odd.readStatus(std::chrono::seconds(5)), 501);
        auto cli = server->client();
        ASSERT_EQ(cli.Get("/health")->status, 200);
        // The search term contains a word looked for in the log afterwards: the line may give the
        // route, but not the query.
        ASSERT_EQ(cli.Get("/artikel.php?id=zeer-geheime-zoekterm")->status, 404);
        // The answer is not looked at; what counts is that the title sent in the body stays out of
        // the log. The same holds for the password sent with the request to /redactie.
        cli.Post("/tipderedactie.php", "titel=Mijn+geheime+tip&uitgave=13",
                 "application/x-www-form-urlencoded");
        cli.set_basic_auth("redactie", editorPassword);
        cli.Get("/redactie");
        server->stop();
    }
    const auto text = readAll(log);
    // One search covers both the query and the form, since each of them contains this word.
    EXPECT_EQ(text.find("geheim"), std::string::npos) << text;
    EXPECT_EQ(text.find(editorPassword), std::string::npos) << text;
    // An object of known fields; strings without raw quotes or control characters, numbers plain.
    const std::regex answer(
        R"re(\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","level":"(info|warning|error)","method":"[A-Z]+",)re"
        R"re("route":"([^"\\]|\\.)*","status":\d{3},"duration_ms":\d+\.\d{3},"client":"[0-9a-f.:]*"\})re");
    // The other form a line may take: a message of the server itself, with time and level but no
    // request fields.
    const std::regex note(
        R"re(\{"time":"[^"]+","level":"(info|warning|error)","message":"([^"\\]|\\.)*"\})re");
    std::istringstream lines(text);
    int answers = 0;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, answer))
            ++answers;
        else
            EXPECT_TRUE(std::regex_match(line, note)) << line;
    }
    // A lower bound, because the check at start-up may have its own answers in the log.
    EXPECT_GE(answers, 4);
    EXPECT_NE(text.find(R"("route":"/health","status":200,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("level":"warning","method":"GET","route":"/artikel.php","status":404,)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("client":"127.0.0.1")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("client":"203.0.113.7")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("level":"warning","message":"refused 127.0.0.1: 501)"), std::string::npos) << text;
}

// A log whose reader has stopped reading fills its pipe: the server goes on answering, and stops
// when told.
TEST(Log, ThatNobodyReadsHoldsNoRequest) {
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::optional<ServerProcess> server;
    {
        // Lives only for the start, after which the test has its own standard error back while the
        // server goes on writing to the pipe.
        const ErrorsTo errors(pipeFds[1]);
        server.emplace(dir.path() / "data");
    }
    // The server has its own copy of the writing end. The reading end stays open until the test is
    // done: if it were closed now, writes would fail instead of blocking, and a blocked log is
    // what is tested here.
    close(pipeFds[1]);
    // The pipe is full well before the last of the 2000 requests: lines of only 33 bytes would
    // already come to 66,000, more than its 65,536. From then on an answer that waited for its log
    // line would not come.
    auto cli = server->client(5);
    // Far more lines than a pipe holds (64 KiB).
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(cli.Get("/health")->status, 200) << "request " << i;
    // Timed with the pipe still full, so a log thread stuck in a write must not hold up the stop.
    const auto before = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3)) << "stopped at its signal";
    close(pipeFds[0]);
}

}  // namespace
}  // namespace zdv::server::testing
