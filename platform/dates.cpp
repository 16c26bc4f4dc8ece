/*
 * Works out ISO weeks from the day of the year and the weekday of 1 January, and goes through day
 * numbers to find a week's Monday. The week comes without its year, which near New Year can differ
 * from the date's own.
 */
#include "platform/dates.h"

#include <cstdio>

#include "platform/calendar.h"

namespace platform {

namespace {

constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

int dayOfYear(const platform::LocalDateTime& d) {
    return kDaysBefore[d.month - 1] + d.day + (d.month > 2 && isLeapYear(d.year) ? 1 : 0);
}

int weekdayOfJan1(int year) {
    const int yy = (year - 1) % 100;
    const int cy = (year - 1) - yy;
    // For 2024: yy is 23 and cy is 2000, so 1 + (0 + 23 + 5) % 7 = 1, a Monday.
    return 1 + (((cy / 100) % 4) * 5 + yy + yy / 4) % 7;
}

}  // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

WeekOf isoWeek(const platform::LocalDateTime& date) {
    const int doy = dayOfYear(date);
    const int jan1 = weekdayOfJan1(date.year);
    const int weekday = 1 + (doy + jan1 - 2) % 7;
    WeekOf out{0, weekday};
    // Early January can belong to the previous year's last week: 1 January 2021 was a Friday,
    // which gives week 53.
    if (doy <= 8 - jan1 && jan1 > 4) {
        out.week = (jan1 == 5 || (jan1 == 6 && isLeapYear(date.year - 1))) ? 53 : 52;
        return out;
    }
    const int daysInYear = isLeapYear(date.year) ? 366 : 365;
    // Late December can belong to the next year's week 1: for Monday 30 December 2024, 366 - 365 <
    // 4 - 1.
    if (daysInYear - doy < 4 - weekday) {
        out.week = 1;
        return out;
    }
    out.week = (doy + (7 - weekday) + (jan1 - 1)) / 7;
    if (jan1 > 4) out.week -= 1;
    return out;
}

platform::LocalDateTime mondayOf(const platform::LocalDateTime& date) {
    const int weekday = isoWeek(date).dagnummer;
    const long long days = platform::daysFromCivil(date.year, date.month, date.day) - (weekday - 1);
    platform::LocalDateTime m;
    platform::civilFromDays(days, m.year, m.month, m.day);
    return m;
}

std::string timeOfDay(const platform::LocalDateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

}  // namespace platform
