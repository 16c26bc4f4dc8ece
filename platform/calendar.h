#pragma once

namespace platform {

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar, and back.
[[nodiscard]] long long daysFromCivil(int year, int month, int day);
void civilFromDays(long long days, int& year, int& month, int& day);

}  // namespace platform
