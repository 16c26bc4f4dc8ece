/*
 * Pins the calendar arithmetic to known dates: ISO week numbers, weekday numbers, the Monday a
 * week starts on, and the clock text. The dates are given at noon, so a result that keeps the time
 * of day can be told from one that resets it.
 */
#include <gtest/gtest.h>

#include "platform/dates.h"

namespace {

platform::LocalDateTime day(int y, int m, int d) {
    return {y, m, d, 12, 0, 0, 0};
}

struct WeekCase {
    int y, m, d;
    int week;
};

class IsoWeekTest : public ::testing::TestWithParam<WeekCase> {};

TEST_P(IsoWeekTest, MatchesTheIsoCalendar) {
    const auto c = GetParam();
    EXPECT_EQ(platform::isoWeek(day(c.y, c.m, c.d)).week, c.week) << c.y << "-" << c.m << "-" << c.d;
}

// Mostly days around New Year, where the week can belong to the other year: Saturday 1 January
// 2005 is still in week 53 of 2004, and Monday 29 December 2014 already opens week 1 of 2015.
INSTANTIATE_TEST_SUITE_P(
    Dates, IsoWeekTest,
    ::testing::Values(WeekCase{2005, 1, 1, 53}, WeekCase{2005, 1, 2, 53}, WeekCase{2005, 1, 3, 1},
                      WeekCase{2000, 1, 1, 52}, WeekCase{2016, 1, 1, 53}, WeekCase{2016, 1, 2, 53},
                      WeekCase{2016, 1, 3, 53}, WeekCase{2016, 1, 4, 1}, WeekCase{2014, 12, 29, 1},
                      WeekCase{2014, 12, 30, 1}, WeekCase{2014, 12, 31, 1}, WeekCase{2020, 12, 31, 53},
                      WeekCase{2013, 2, 7, 6}, WeekCase{2026, 12, 22, 52}, WeekCase{2027, 1, 1, 53},
                      WeekCase{2024, 12, 30, 1}, WeekCase{2021, 1, 3, 53}, WeekCase{2008, 12, 29, 1}));

TEST(Dates, WeekdayOfTheDate) {
    // Monday counts as 1 and Sunday as 7, not 0; these are a Thursday, a Sunday and a Monday.
    EXPECT_EQ(platform::isoWeek(day(2013, 2, 7)).dagnummer, 4);
    EXPECT_EQ(platform::isoWeek(day(2013, 2, 3)).dagnummer, 7);
    EXPECT_EQ(platform::isoWeek(day(2016, 2, 29)).dagnummer, 1);
}

TEST(Dates, MondayOfTheWeekRollsBackOverMonthAndYear) {
    // A Sunday belongs to the week before it, so 3 February goes back six days to 28 January; the
    // hour must come back as 0, not as the noon passed in.
    const auto a = platform::mondayOf(day(2013, 2, 3));
    EXPECT_EQ(std::tie(a.year, a.month, a.day, a.hour), std::make_tuple(2013, 1, 28, 0));
    const auto b = platform::mondayOf(day(2014, 1, 1));
    EXPECT_EQ(std::tie(b.year, b.month, b.day), std::make_tuple(2013, 12, 30));
    const auto c = platform::mondayOf(day(2013, 1, 28));
    EXPECT_EQ(std::tie(c.year, c.month, c.day), std::make_tuple(2013, 1, 28));
}

TEST(Dates, TimeOfDayHasNoLeadingZeroOnTheHour) {
    EXPECT_EQ(platform::timeOfDay({2013, 1, 1, 9, 5, 7, 0}), "9:05:07");
    EXPECT_EQ(platform::timeOfDay({2013, 1, 1, 14, 30, 0, 0}), "14:30:00");
    // Milliseconds are dropped, not rounded: 59.999 s stays at 59.
    EXPECT_EQ(platform::timeOfDay({2013, 1, 1, 0, 0, 59, 999}), "0:00:59");
}

}  // namespace
