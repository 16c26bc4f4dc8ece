#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zdv::server {

using TimePoint = std::chrono::system_clock::time_point;

// The server's idea of now: the wall clock, or a fixed moment for reproducible runs.
class Clock {
  public:
    explicit Clock(std::optional<TimePoint> fixed = std::nullopt) : fixed_(fixed) {}
    TimePoint now() const { return fixed_.value_or(std::chrono::system_clock::now()); }

  private:
    std::optional<TimePoint> fixed_;
};

// Local time as DD-MM-YYYY HH:MM, the item date of the app's lists.
std::string formatItemDate(TimePoint t);
// Local time as "Tue, 10 JUN 2014 12:34:56 +0200": RSS with the upper-case month the app converts.
std::string formatRssDate(TimePoint t);
// UTC as "Wed Aug 27 13:08:45 +0000 2008".
std::string formatTweetDate(TimePoint t);
// Seconds since 1970 (UTC), as the database compares times.
inline long long unixSeconds(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
// Local time as YYYY-MM-DD HH:MM:SS, for the database and the editors' page.
std::string formatStamp(TimePoint t);

std::chrono::sys_days localDay(TimePoint t);
unsigned isoWeekday(std::chrono::sys_days day);  // 1 Monday .. 7 Sunday
// ISO week number of a day, and the year the week belongs to.
std::pair<int, unsigned> isoWeek(std::chrono::sys_days day);
// The Monday of week `week` as the edition file names it: by calendar year, so week 53 of a year
// may start in the year before and week 1 may be the one that ends the year. `today` settles
// which one is meant when both exist.
std::optional<std::chrono::sys_days> editionWeekMonday(unsigned week, int calendarYear,
                                                       std::chrono::sys_days today);

}  // namespace zdv::server
