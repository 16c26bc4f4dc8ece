#pragma once

#include <string>

#include "platform/device.h"

namespace platform {

struct WeekOf {
    int week = 1;       // ISO 8601 week number, 1..53
    int dagnummer = 1;  // weekday, 1 = Monday .. 7 = Sunday
};

[[nodiscard]] bool isLeapYear(int year);
[[nodiscard]] WeekOf isoWeek(const platform::LocalDateTime& date);
// The Monday, 00:00, of the date's ISO week.
[[nodiscard]] platform::LocalDateTime mondayOf(const platform::LocalDateTime& date);
// H:MM:SS, hours without a leading zero.
[[nodiscard]] std::string timeOfDay(const platform::LocalDateTime& t);

}  // namespace platform
