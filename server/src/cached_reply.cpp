/*
 * Answers requests for content that clients may keep, with a full reply or with a 304 when their
 * copy is still good. sendCacheable writes the tag and the date as headers; a client returns them
 * in a later request, where anyTagMatches and parseHttpDate read them back. The writing and the
 * reading side must therefore agree on the form: quoted tags, and dates in GMT to the second.
 * Nothing is remembered between requests.
 */
#include "cached_reply.h"

#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "text.h"

namespace zdv::server {
namespace {

// In the order of tm_wday (0 is Sunday) and tm_mon (0 is January), which httpDate uses as indexes.
// The names are fixed here because HTTP wants them in English whatever the locale.
constexpr std::array<const char*, 7> dayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> monthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// RFC 9110's date form: "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(TimePoint t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char out[40];
    std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  dayNames[static_cast<std::size_t>(tm.tm_wday)], tm.tm_mday,
                  monthNames[static_cast<std::size_t>(tm.tm_mon)], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return out;
}

// Whether one of the tags in an If-None-Match list is ours; a weak tag counts, as for GET.
bool anyTagMatches(std::string_view list, std::string_view ours) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view tag = list.substr(0, comma);
        // The last item leaves an empty list, which ends the loop.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
        // Our own tag begins with its quote, so a weak tag can equal it only once the W/ is gone:
        // W/"ab" is compared as "ab".
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        if (tag == "*" || tag == ours) return true;
    }
    return false;
}

int indexOf(std::string_view name, const auto& names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

// Digits only, exactly as many as the field has.
std::optional<int> number(std::string_view text) {
    // Unlike sscanf this takes no sign or blank, so " 6" is refused as a day. The callers pass two
    // or four characters, too few for n to overflow.
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

std::optional<TimePoint> parseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": every field at its place. The clock counts nanoseconds:
    // years far from now do not fit it.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    // The weekday must be a known name but is not held against the date, so a wrong day name does
    // not spoil the rest.
    const int weekday = indexOf(text.substr(0, 3), dayNames);
    const int month = indexOf(text.substr(8, 3), monthNames);
    const auto day = number(text.substr(5, 2));
    const auto year = number(text.substr(12, 4));
    const auto hour = number(text.substr(17, 2));
    const auto minute = number(text.substr(20, 2));
    const auto second = number(text.substr(23, 2));
    if (weekday < 0 || month < 0 || !day || !year || !hour || !minute || !second || *hour > 23 ||
        *minute > 59 || *second > 60 || *year < 1970 || *year > 2200)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(month + 1)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // sys_days would carry a day too many into the next month: 31 Feb 2014 would come out as 3
    // March.
    if (!date.ok()) return std::nullopt;
    // A leap second is let through above and rolls over here: 23:59:60 becomes 00:00:00 of the
    // next day.
    return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
           std::chrono::seconds(*second);
}

// The tag depends on the bytes alone, so it survives a restart and changes with the content. The
// quotes belong to it: anyTagMatches compares them too.
std::string entityTag(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
    return "\"" + hexDigits(digest, length) + "\"";
}

void sendCacheable(const Request& req, Response& res, const std::string& bytes, const std::string& mimeType,
                   const Validators& v, int maxAgeSeconds) {
    // The headers are set before the choice between the two replies, so that a 304 carries them as
    // well and the client can renew its copy.
    res.set_header("Cache-Control", "public, max-age=" + std::to_string(maxAgeSeconds));
    res.set_header("ETag", v.etag);
    res.set_header("Last-Modified", httpDate(v.lastModified));
    bool same = false;
    // If-None-Match decides alone when it is there: a tag that does not match gets the full reply,
    // even if the date in If-Modified-Since would have given a 304.
    if (const auto tags = req.get_header_value("If-None-Match"); !tags.empty()) {
        same = anyTagMatches(tags, v.etag);
    } else if (const auto since = parseHttpDate(req.get_header_value("If-Modified-Since"))) {
        // This relies on lastModified being whole seconds. A time of 12:00:00.5 would go out as
        // 12:00:00, come back as that, and be later than the client's date at each request.
        same = v.lastModified <= *since;
    }
    if (same) {
        res.status = 304;
        return;
    }
    res.set_content(bytes, mimeType);
}

}  // namespace zdv::server
