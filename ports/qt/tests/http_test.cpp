#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>

#include "ports/qt/qt_device.h"
#include "ports/qt/tests/support.h"

namespace {

using qttest::LoopbackServer;
using qttest::waitFor;

class HttpTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    LoopbackServer server;
    std::unique_ptr<qtport::QtDevice> device;

    void SetUp() override { device = qttest::makeDevice(dir, 1000); }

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
    EXPECT_EQ(r->error.empty(), c.ok);
}

INSTANTIATE_TEST_SUITE_P(Loopback, HttpReplies,
                         ::testing::Values(Case{"/ok", true, 200, "hallo"}, Case{"/fout", false, 500, "oeps"},
                                           Case{"/weg", false, 404, "oeps"}),
                         [](const auto& info) { return std::string(info.param.path + 1); });

TEST_F(HttpTest, ServerThatNeverAnswersTimesOut) {
    QElapsedTimer t;
    t.start();
    auto r = get(server.url("/hang"), 10000);
    ASSERT_TRUE(r) << "the request waited past its timeout";
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->status, 0);
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_EQ(device->qtHttp().pendingCount(), 0u);
}

TEST_F(HttpTest, RefusedConnectionIsAnIoError) {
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
    device->http().postBytes(server.url("/ok"), std::string("\xFF\xD8\x00\x01", 4), "image/jpeg",
                             [&](const platform::HttpResponse&) { ++replies; });
    ASSERT_TRUE(waitFor([&] { return replies == 2; }, 5000));
    ASSERT_EQ(server.seen().size(), 2u);
    EXPECT_EQ(server.seen()[0].method, "POST");
    EXPECT_EQ(server.seen()[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(server.seen()[0].body, "naam=Jan+de+Vries&tip=a%26b");
    EXPECT_EQ(server.seen()[1].contentType, "image/jpeg");
    EXPECT_EQ(server.seen()[1].body, std::string("\xFF\xD8\x00\x01", 4));
}

TEST_F(HttpTest, CancelledRequestNeverCallsBack) {
    bool called = false;
    const auto id =
        device->http().get(server.url("/hang"), [&](const platform::HttpResponse&) { called = true; });
    ASSERT_TRUE(waitFor([&] { return !server.seen().empty(); }, 5000));
    device->http().cancel(id);
    waitFor([] { return false; }, 1500);  // past the timeout
    EXPECT_FALSE(called);
    EXPECT_EQ(device->qtHttp().pendingCount(), 0u);
}

}  // namespace
