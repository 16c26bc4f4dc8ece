/*
 * Checks the device's HTTP client by sending real requests to a loopback server and comparing
 * replies, headers seen by the server and counted network body bytes. The fixture turns the
 * callback interface into a plain return value by waiting for the reply. A second start of the app
 * is played by destroying the device and making another over the same temporary folder, so
 * whatever survives came from disk. The tests against the demo server are built only when
 * ZDV_SERVER_BIN is defined.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "ports/qt/qt_device.h"
#include "ports/qt/tests/support.h"

namespace {

using qttest::LoopbackServer;
using qttest::waitFor;

// Members are destroyed in reverse order, so the device goes first, while the server and the
// folder it works with still exist. Keep the device declared last.
class HttpTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    LoopbackServer server;
    std::unique_ptr<qtport::QtDevice> device;

    // The timing tests below count on this 1000: a request without an answer has to end after
    // about a second.
    void SetUp() override { device = qttest::makeDevice(dir, 1000); }

    // Returns empty only when no callback came within waitMs; a failed request still gives a
    // value, with ok false. The callback writes into a local variable, so waitMs has to outlast
    // the request's own timeout, as 5000 does against 1000.
    std::optional<platform::HttpResponse> get(const std::string& url, int waitMs = 5000) {
        std::optional<platform::HttpResponse> got;
        device->http().get(url, [&](const platform::HttpResponse& r) { got = r; });
        waitFor([&] { return got.has_value(); }, waitMs);
        return got;
    }
};

struct Case {
    const char* path;
    bool ok;
    int status;
    const char* body;
};

class HttpReplies : public HttpTest, public ::testing::WithParamInterface<Case> {};

TEST_P(HttpReplies, StatusDecidesSuccess) {
    const Case c = GetParam();
    auto r = get(server.url(c.path));
    ASSERT_TRUE(r) << "no reply for " << c.path;
    EXPECT_EQ(r->ok, c.ok);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.body);
    // The error text is empty exactly when the reply succeeded, so a 404 or 500 has to carry one
    // beside its body.
    EXPECT_EQ(r->error.empty(), c.ok);
}

// The name skips the leading slash, because gtest accepts only letters, digits and underscores
// there: "/ok" becomes "ok".
INSTANTIATE_TEST_SUITE_P(Loopback, HttpReplies,
                         ::testing::Values(Case{"/ok", true, 200, "hallo"}, Case{"/fout", false, 500, "oeps"},
                                           Case{"/weg", false, 404, "oeps"}),
                         [](const auto& info) { return std::string(info.param.path + 1); });

struct CacheCase {
    const char* path;
    // An empty string stands for a request without the header. The length counts too: a single
    // entry means the second start never asked the server.
    std::vector<std::string> validatorsSent;  // If-None-Match of each request the server saw
    std::size_t secondStartNetBytes;
};

class HttpCache : public HttpTest, public ::testing::WithParamInterface<CacheCase> {};

// The device keeps pictures in its data folder: a second start asks for a picture again only as
// its headers say, and then conditionally. Other replies are not kept.
TEST_P(HttpCache, ASecondStartAsksForAPictureConditionallyOrNotAtAll) {
    const CacheCase c = GetParam();
    const auto first = get(server.url(c.path));
    ASSERT_TRUE(first && first->ok);
    EXPECT_EQ(device->qtHttp().networkBodyBytes(), first->body.size());
    // Reset first: plain assignment would build the new device while the old one still had the
    // same folder in use.
    device.reset();
    device = qttest::makeDevice(dir, 1000);
    const auto second = get(server.url(c.path));
    ASSERT_TRUE(second && second->ok);
    // A picture confirmed by the server also reaches the caller as a 200 with its full body,
    // though no body bytes crossed the network.
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(second->body, first->body);
    EXPECT_EQ(device->qtHttp().networkBodyBytes(), c.secondStartNetBytes);
    std::vector<std::string> validators;
    for (const auto& r : server.seen()) validators.push_back(r.ifNoneMatch);
    EXPECT_EQ(validators, c.validatorsSent);
}

// "/vers.png" is asked for once and then comes from disk. "/herzien.png" is asked for again with
// its validator, at no body bytes. "/ok" is no picture, so the five bytes of "hallo" are fetched
// twice.
INSTANTIATE_TEST_SUITE_P(Loopback, HttpCache,
                         ::testing::Values(CacheCase{"/vers.png", {""}, 0},
                                           CacheCase{"/herzien.png", {"", "\"v1\""}, 0},
                                           CacheCase{"/ok", {"", ""}, 5}),
                         [](const auto& info) {
                             std::string name = info.param.path + 1;
                             // "vers.png" is cut to "vers"; for "ok" find gives npos and substr
                             // keeps the whole name.
                             return name.substr(0, name.find('.'));
                         });

struct GzipCase {
    const char* path;
    std::size_t netBytes;
};

class HttpGzip : public HttpTest, public ::testing::WithParamInterface<GzipCase> {};

// Text comes gzipped where the server can: the app asks for it, reads the text inflated and counts
// the bytes that crossed the network. Without a length on the wire only the inflated size is known.
TEST_P(HttpGzip, TextComesGzippedAndCountsItsCompressedBytes) {
    const auto r = get(server.url(GetParam().path));
    ASSERT_TRUE(r && r->ok);
    ASSERT_EQ(server.seen().size(), 1U);
    EXPECT_NE(server.seen()[0].acceptEncoding.find("gzip"), std::string::npos)
        << server.seen()[0].acceptEncoding;
    EXPECT_EQ(r->body, qttest::gzipText().toStdString());
    EXPECT_EQ(device->qtHttp().networkBodyBytes(), GetParam().netBytes);
}

INSTANTIATE_TEST_SUITE_P(Loopback, HttpGzip,
                         ::testing::Values(GzipCase{"/gezipt", 45}, GzipCase{"/gezipt-brokken", 2400}),
                         [](const auto& info) {
                             std::string name = info.param.path + 1;
                             // A hyphen is not allowed in a test name, so "gezipt-brokken" becomes
                             // "gezipt_brokken".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

#ifdef ZDV_SERVER_BIN
// The demo server's pictures: the second start takes them from the disk.
TEST_F(HttpTest, TheDemoServersPicturesComeFromTheDiskOnTheSecondStart) {
    qttest::DemoServer demo(ZDV_SERVER_BIN, dir.filePath("server"));
    ASSERT_FALSE(demo.base().isEmpty());
    const std::string picture = demo.base().toStdString() + "img/aanb-1.jpg";
    const auto first = get(picture);
    ASSERT_TRUE(first && first->ok);
    device.reset();
    device = qttest::makeDevice(dir, 1000);
    const auto second = get(picture);
    ASSERT_TRUE(second && second->ok);
    EXPECT_EQ(second->body, first->body);
    EXPECT_EQ(device->qtHttp().networkBodyBytes(), 0U);
}

// A kept picture cut short on the disk (the app stopped while writing it) is dropped and fetched
// again whole, instead of showing half grey on every start.
TEST_F(HttpTest, ACutOffKeptPictureIsFetchedAgain) {
    qttest::DemoServer demo(ZDV_SERVER_BIN, dir.filePath("server"));
    ASSERT_FALSE(demo.base().isEmpty());
    const std::string picture = demo.base().toStdString() + "img/aanb-1.jpg";
    const auto first = get(picture);
    ASSERT_TRUE(first && first->ok);
    device.reset();
    // The cache's files end in .d; the server's folder holds none.
    std::vector<std::filesystem::path> kept;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path().toStdString()))
        if (f.is_regular_file() && f.path().extension() == ".d") kept.push_back(f.path());
    // Exactly one kept file proves that the one shortened below is the picture's.
    ASSERT_EQ(kept.size(), 1U);
    // The cut comes off the end, so the beginning of the file stays as it was written.
    std::filesystem::resize_file(kept.front(),
                                 std::filesystem::file_size(kept.front()) - first->body.size() / 2);
    // The first round has to replace the damaged copy; the second shows that the replacement was
    // kept whole.
    for (const bool again : {true, false}) {
        device = qttest::makeDevice(dir, 1000);
        const auto second = get(picture);
        ASSERT_TRUE(second && second->ok);
        EXPECT_EQ(second->body, first->body);
        // Fetched again the first time, from the disk after that.
        EXPECT_EQ(device->qtHttp().networkBodyBytes() > 0, again);
        device.reset();
    }
}

// Without the server, a picture kept on the disk still comes, however old; nothing else does.
TEST_F(HttpTest, WithoutTheServerKeptPicturesStillComeAndNothingElse) {
    qttest::DemoServer demo(ZDV_SERVER_BIN, dir.filePath("server"));
    ASSERT_FALSE(demo.base().isEmpty());
    const std::string base = demo.base().toStdString();
    const auto first = get(base + "img/aanb-1.jpg");
    ASSERT_TRUE(first && first->ok);
    // The feed is fetched successfully here, so its failure later shows that it was not kept,
    // rather than that it was never asked for.
    ASSERT_TRUE(get(base + "acXML/U13C0.xml")->ok);
    demo.stop();
    device.reset();
    device = qttest::makeDevice(dir, 1000);
    const std::pair<std::string, bool> cases[] = {
        {"img/aanb-1.jpg", true}, {"img/aanb-2.jpg", false}, {"acXML/U13C0.xml", false}};
    for (const auto& [path, comes] : cases) {
        const auto r = get(base + path);
        // A request that cannot reach the server must still call back, with ok false.
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->ok, comes) << path;
        if (comes) {
            EXPECT_EQ(r->body, first->body);
        }
    }
    EXPECT_EQ(device->qtHttp().networkBodyBytes(), 0U);
    EXPECT_EQ(device->qtHttp().pendingCount(), 0U);
}

// The demo server's feeds come gzipped: fewer bytes cross the network than the app reads.
TEST_F(HttpTest, TheDemoServersFeedsComeGzipped) {
    qttest::DemoServer demo(ZDV_SERVER_BIN, dir.filePath("server"));
    ASSERT_FALSE(demo.base().isEmpty());
    const auto feed = get(demo.base().toStdString() + "acXML/U13C0.xml");
    ASSERT_TRUE(feed && feed->ok);
    EXPECT_TRUE(feed->body.starts_with("<?xml")) << feed->body.substr(0, 40);
    EXPECT_GT(device->qtHttp().networkBodyBytes(), 0U);
    // Doubling the count asks for more than a small saving: the feed must cross in under half its
    // inflated size.
    EXPECT_LT(device->qtHttp().networkBodyBytes() * 2, feed->body.size());
}
#endif

TEST_F(HttpTest, ServerThatNeverAnswersTimesOut) {
    QElapsedTimer t;
    t.start();
    // The wait is far longer than the device's timeout, so an empty result means the timeout
    // itself failed.
    auto r = get(server.url("/hang"), 10000);
    ASSERT_TRUE(r) << "the request waited past its timeout";
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->status, 0);
    // 900 rather than 1000 leaves room for a timer that fires slightly early.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_EQ(device->qtHttp().pendingCount(), 0u);
}

TEST_F(HttpTest, RefusedConnectionIsAnIoError) {
    // Listening briefly yields a port number that was free; once closed, nothing answers there.
    // The number is read before close, since a closed server reports port 0.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const auto port = closed.serverPort();
    closed.close();
    auto r = get("http://127.0.0.1:" + std::to_string(port) + "/ok");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->status, 0);
}

TEST_F(HttpTest, PostsCarryTheirBodyAndContentType) {
    int replies = 0;
    device->http().postForm(server.url("/ok"), {{"naam", "Jan de Vries"}, {"tip", "a&b"}},
                            [&](const platform::HttpResponse&) { ++replies; });
    // The explicit length is needed because the third byte is zero: without it the string would
    // end after two bytes.
    device->http().postBytes(server.url("/ok"), std::string("\xFF\xD8\x00\x01", 4), "image/jpeg",
                             [&](const platform::HttpResponse&) { ++replies; });
    ASSERT_TRUE(waitFor([&] { return replies == 2; }, 5000));
    ASSERT_EQ(server.seen().size(), 2u);
    EXPECT_EQ(server.seen()[0].method, "POST");
    EXPECT_EQ(server.seen()[0].contentType, "application/x-www-form-urlencoded");
    // The ampersand inside the value is escaped, otherwise it would start a new field.
    EXPECT_EQ(server.seen()[0].body, "naam=Jan+de+Vries&tip=a%26b");
    EXPECT_EQ(server.seen()[1].contentType, "image/jpeg");
    EXPECT_EQ(server.seen()[1].body, std::string("\xFF\xD8\x00\x01", 4));
}

TEST_F(HttpTest, CancelledRequestNeverCallsBack) {
    bool called = false;
    const auto id =
        device->http().get(server.url("/hang"), [&](const platform::HttpResponse&) { called = true; });
    // Cancelling waits until the server has seen the request, so that it is really under way.
    ASSERT_TRUE(waitFor([&] { return !server.seen().empty(); }, 5000));
    device->http().cancel(id);
    waitFor([] { return false; }, 1500);  // past the timeout
    EXPECT_FALSE(called);
    EXPECT_EQ(device->qtHttp().pendingCount(), 0u);
}

}  // namespace
