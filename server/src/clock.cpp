/*
 * Turns time points into the date texts of the replies and the database, and does the ISO week
 * arithmetic for editions. The formatters break a moment into local or UTC fields and print those.
 * The week functions work on whole days without a time zone; localDay is the step from a moment to
 * such a day. They all build on firstMonday, the start of an ISO year.
 */
#include "clock.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace zdv::server {
namespace {

std::tm localTm(TimePoint t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// The text has to fit 64 bytes with its terminator; strftime returns 0 when it does not, which
// gives an empty string.
std::string strftimeText(const char* format, const std::tm& tm) {
    std::array<char, 64> buffer{};
    const auto n = std::strftime(buffer.data(), buffer.size(), format, &tm);
    return std::string(buffer.data(), n);
}

constexpr std::array<const char*, 12> months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::array<const char*, 12> monthsMixed{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// 4 January is always in ISO week 1. In 2015 it was a Sunday, so going back 7 - 1 days gives
// Monday 29 December 2014.
std::chrono::sys_days firstMonday(int isoYear) {
    using namespace std::chrono;
    const sys_days jan4{year{isoYear} / January / 4};
    return jan4 - days{isoWeekday(jan4) - 1};
}

// 52 or 53. For 2015: from 29 December 2014 to 4 January 2016 is 371 days, or 53 weeks.
unsigned weeksIn(int isoYear) {
    return static_cast<unsigned>((firstMonday(isoYear + 1) - firstMonday(isoYear)).count() / 7);
}

}  // namespace

std::string formatItemDate(TimePoint t) {
    return strftimeText("%d-%m-%Y %H:%M", localTm(t));
}

std::string formatRssDate(TimePoint t) {
    const auto tm = localTm(t);
    // The names come from the tables because those of strftime follow the locale.
    return std::string(weekdays[tm.tm_wday]) + ", " + strftimeText("%d ", tm) + months[tm.tm_mon] +
           strftimeText(" %Y %H:%M:%S %z", tm);
}

std::string formatTweetDate(TimePoint t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // UTC fields, to agree with the +0000 written as plain text below.
    gmtime_r(&tt, &tm);
    return std::string(weekdays[tm.tm_wday]) + " " + monthsMixed[tm.tm_mon] +
           strftimeText(" %d %H:%M:%S +0000 %Y", tm);
}

std::string formatStamp(TimePoint t) {
    return strftimeText("%Y-%m-%d %H:%M:%S", localTm(t));
}

std::chrono::sys_days localDay(TimePoint t) {
    using namespace std::chrono;
    const auto tm = localTm(t);
    return sys_days{year{tm.tm_year + 1900} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
                    day{static_cast<unsigned>(tm.tm_mday)}};
}

unsigned isoWeekday(std::chrono::sys_days day) {
    return std::chrono::weekday{day}.iso_encoding();
}

std::pair<int, unsigned> isoWeek(std::chrono::sys_days day) {
    using namespace std::chrono;
    // The Thursday of a week decides its ISO year. Tuesday 30 December 2014 moves to 1 January
    // 2015, 3 days after that year's first Monday: week 1 of 2015.
    const sys_days thursday = day + days{4 - static_cast<int>(isoWeekday(day))};
    const int isoYear = static_cast<int>(year_month_day{thursday}.year());
    return {isoYear, static_cast<unsigned>((thursday - firstMonday(isoYear)).count() / 7 + 1)};
}

std::optional<std::chrono::sys_days> editionWeekMonday(unsigned week, int calendarYear,
                                                       std::chrono::sys_days today) {
    using namespace std::chrono;
    if (calendarYear < 1900 || calendarYear > 9999 || week < 1 || week > 53) return std::nullopt;
    const auto [todayIsoYear, todayWeek] = isoWeek(today);
    const int todayCalendarYear = static_cast<int>(year_month_day{today}.year());
    // Today's own week goes first: on 30 December 2014, week 1 of 2014 means the one that began
    // the day before, not the one that began on 30 December 2013.
    if (todayWeek == week && todayCalendarYear == calendarYear) return today - days{isoWeekday(today) - 1};
    if (week <= weeksIn(calendarYear)) return firstMonday(calendarYear) + weeks{week - 1};
    // The first days of January can still be in week 53 of the year before: week 53 of 2016 starts
    // on 28 December 2015.
    if (week == 53 && weeksIn(calendarYear - 1) == 53) return firstMonday(calendarYear - 1) + weeks{52};
    return std::nullopt;
}

}  // namespace zdv::server
