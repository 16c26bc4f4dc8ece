/*
 * Answers a request for bytes the client may already hold, with either the bytes or a bare 304.
 * sendCacheable writes the validators into the reply, then compares them with what the request
 * sends back: tags through anyTagMatches, or else a date through parseHttpDate. entityTag derives
 * the tag from the content alone, so equal bytes get equal tags across restarts.
 */
#include "cached_reply.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <string_view>

#include "text.h"

namespace zdv::server {
namespace {

// Indexed by tm_wday, where 0 is Sunday. Fixed names keep the header in English whatever the
// process locale is.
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

// Nothing for an absent or unreadable date, which then counts as no condition. The zone text is
// not read: timegm takes the fields as UTC.
std::optional<TimePoint> parseHttpDate(const std::string& text) {
    std::tm tm{};
    std::istringstream in(text);
    // The day and month names are matched in English, not in the global locale.
    in.imbue(std::locale::classic());
    in >> std::get_time(&tm, "%a, %d %b %Y %H:%M:%S");
    if (in.fail()) return std::nullopt;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

// Whether one of the tags in an If-None-Match list is ours; a weak tag counts, as for GET.
bool anyTagMatches(std::string_view list, std::string_view ours) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view tag = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
        // compressForClient turns the tag of a gzipped reply into a weak one, and clients send it
        // back that way. Only the list's tags are stripped, so ours has to be the strong form.
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        if (tag == "*" || tag == ours) return true;
    }
    return false;
}

}  // namespace

std::string entityTag(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
    return "\"" + hexDigits(digest, length) + "\"";
}

void sendCacheable(const Request& req, Response& res, const std::string& bytes, const std::string& mimeType,
                   const Validators& v, int maxAgeSeconds) {
    // These three are set before the comparison, so that a 304 carries them as well and the client
    // can renew its copy.
    res.set_header("Cache-Control", "public, max-age=" + std::to_string(maxAgeSeconds));
    res.set_header("ETag", v.etag);
    res.set_header("Last-Modified", httpDate(v.lastModified));
    bool same = false;
    // A tag list decides alone: when none of its tags match, the date is not consulted.
    if (const auto tags = req.get_header_value("If-None-Match"); !tags.empty()) {
        same = anyTagMatches(tags, v.etag);
    } else if (const auto since = parseHttpDate(req.get_header_value("If-Modified-Since"))) {
        // The header has no fractions of a second, so a lastModified with one would be later than
        // its own echoed date and never match.
        same = v.lastModified <= *since;
    }
    if (same) {
        res.status = 304;
        return;
    }
    res.set_content(bytes, mimeType);
}

}  // namespace zdv::server
