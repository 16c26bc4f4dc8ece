// A client's copy is taken as current only when its date or tag says so; a malformed date is no
// date, so the client gets the whole reply.
#include <gtest/gtest.h>

#include "cached_reply.h"

namespace zdv::server {
namespace {

using namespace std::chrono;

TEST(HttpDate, OnlyRealDatesInHttpsFormAreRead) {
    const sys_days day = 2030y / February / 28d;
    const struct {
        const char* text;
        std::optional<TimePoint> date;
    } cases[] = {
        {"Thu, 28 Feb 2030 12:34:56 GMT", day + 12h + 34min + 56s},
        {"Sun, 06 Nov 1994 08:49:37 GMT", sys_days(1994y / November / 6d) + 8h + 49min + 37s},
        {"Tue, 29 Feb 2028 00:00:00 GMT", sys_days(2028y / February / 29d)},
        {"Sat, 31 Dec 2039 23:59:60 GMT", sys_days(2039y / December / 31d) + 23h + 59min + 60s},
        {"Thu, 31 Dec 2200 23:59:59 GMT", sys_days(2200y / December / 31d) + 23h + 59min + 59s},
        {"Sat, 01 Jan 2201 00:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 3988 08:49:37 GMT", std::nullopt},
        {"Thu, 01 Jan 1970 00:00:00 GMT", sys_days(1970y / January / 1d)},
        {"Thu, 31 Dec 1969 23:59:59 GMT", std::nullopt},
        {"Sun, 31 Feb 2030 12:00:00 GMT", std::nullopt},
        {"Thu, 29 Feb 2029 12:00:00 GMT", std::nullopt},
        {"Thu, 31 Apr 2030 12:00:00 GMT", std::nullopt},
        {"Thu, 00 Feb 2030 12:00:00 GMT", std::nullopt},
        {"Thu, 28 Feb 2030 24:00:00 GMT", std::nullopt},
        {"Thu, 28 Feb 2030 12:60:00 GMT", std::nullopt},
        {"Thu, 28 Feb 2030 12:00:61 GMT", std::nullopt},
        {"Thu, 28 Fbr 2030 12:00:00 GMT", std::nullopt},
        {"Thx, 28 Feb 2030 12:00:00 GMT", std::nullopt},
        {"Thu, 28 Feb 2030 12:00:00 UTC", std::nullopt},
        {"Thu, 28 Feb 2030 12:00:00 GMT ", std::nullopt},
        {"Thu, 28 Feb 2030 12:00:00", std::nullopt},
        {"Thu, +8 Feb 2030 12:00:00 GMT", std::nullopt},
        {"31 Feb 2030", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseHttpDate(c.text), c.date) << c.text;
}

TEST(HttpDate, AMalformedIfModifiedSinceGetsTheWholeReply) {
    const Validators v{entityTag("foto"), sys_days(2030y / February / 1d)};
    const struct {
        const char* since;
        int status;
    } cases[] = {
        {"Fri, 01 Feb 2030 00:00:00 GMT", 304},
        {"Thu, 31 Jan 2030 23:59:59 GMT", 200},
        {"Sun, 31 Feb 2030 12:00:00 GMT", 200},
        {"morgen", 200},
    };
    for (const auto& c : cases) {
        Request req;
        req.headers.emplace("If-Modified-Since", c.since);
        Response res;
        sendCacheable(req, res, "foto", "image/jpeg", v, 60);
        EXPECT_EQ(res.status, c.status) << c.since;
        EXPECT_EQ(res.body.empty(), c.status == 304) << c.since;
    }
}

}  // namespace
}  // namespace zdv::server
