/*
 * Checks the state helpers on small inputs whose right answers can be worked out by hand. Where a
 * helper depends on chance, time or a digest, the test passes in its own draws, timestamp and hash
 * function, so the result is repeatable. The cases share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <regex>

#include "ports/common/qt_codec.h"
#include "state/helpers.h"

namespace {

using Opt = std::optional<double>;

// In the first case 3 and 5 both lie 1 away from 4, and the earlier 3 wins. Empty optionals and
// NaN are no candidates, so a list holding nothing else gives the same largest double as an empty
// list.
TEST(FindClosest, NearestWithTiesToTheEarlierAndNonNumbersSkipped) {
    EXPECT_EQ(state::findClosest({1.0, 3.0, 5.0}, 4), 3);
    EXPECT_EQ(state::findClosest({7.0, 2.0}, 6), 7);
    EXPECT_EQ(state::findClosest({Opt{}, 5.0, Opt{}}, 1), 5);
    EXPECT_EQ(state::findClosest({std::nan("")}, 1), std::numeric_limits<double>::max());
    EXPECT_EQ(state::findClosest({}, 4), std::numeric_limits<double>::max());
}

TEST(RandomizeArray, GivesEveryElementOnceAndConsumesTheList) {
    std::vector<int> list(10);
    std::iota(list.begin(), list.end(), 0);
    int calls = 0;
    // A fixed draw sequence shows which position is taken each time.
    const std::vector<double> draws = {0.95, 0.0, 0.5, 0.99, 0.1, 0.3, 0.7, 0.2, 0.6, 0.0};
    auto out = state::randomizeArray<int>(list, [&] { return draws[static_cast<std::size_t>(calls++)]; });
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(out.front(), 9);  // floor(0.95 * 10)
    // The second draw, 0.0, takes the first of the nine elements still in the list.
    EXPECT_EQ(out[1], 0);
    auto sorted = out;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(Guid, ThirtyTwoUpperHexDigitsInUuidGroupsFromTheDigest) {
    struct Case {
        double epochMs;
        const char* timeText;  // always plain digits, also where a shorter exponent form exists
    };
    for (const Case c : {Case{1356998400000, "1356998400000"}, Case{1700000000000, "1700000000000"},
                         Case{1800000000000.75, "1800000000000"}}) {
        SCOPED_TRACE(c.timeText);
        const std::string g = state::makeGuid(c.epochMs, "A=t&V=AND%2011", 0.25, ports::sha1Hex);
        EXPECT_EQ(g.size(), 36U);
        EXPECT_TRUE(
            std::regex_match(g, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
            << g;
        std::string digits = g;
        std::erase(digits, '-');
        // The digest runs over the time text, the data, the draw of 0.25 times the largest double,
        // and "0". SHA-1 gives 40 hex digits, of which the first 32 are kept. The case ending in
        // .75 shows that a fraction of a millisecond is cut off, not rounded up.
        std::string hex = ports::sha1Hex(c.timeText + std::string("A=t&V=AND%2011") +
                                         std::string("4.4942328371557893e+307") + "0");
        std::transform(hex.begin(), hex.end(), hex.begin(), ::toupper);
        EXPECT_EQ(digits, hex.substr(0, 32));
        EXPECT_NE(g, state::makeGuid(c.epochMs + 1, "A=t&V=AND%2011", 0.25, ports::sha1Hex));
    }
}

TEST(AutoSize, HeightFitsTheTextPlusTwoAndWidthStays) {
    auto t = stage::TextField::make("onderschrift", nullptr);
    t->setWidth(150);
    t->setHeight(10);
    t->setWordWrap(true);
    t->setText("Een onderschrift dat over meer dan een regel loopt, omdat het lang is.");
    state::autoSizeTF(*t);
    EXPECT_EQ(t->width(), 150);
    EXPECT_EQ(t->autoSize(), stage::AutoSize::None);
    EXPECT_NEAR(t->height(), t->textSize().height + 2 * stage::TextField::kGutter + 2, 1e-9);
    EXPECT_GT(t->height(), 30);
}

TEST(FindInArray, FirstIndexOrMinusOne) {
    const std::vector<std::string> names = {"Algemeen", "Sport", "Sport"};
    // "Sport" stands at 1 and 2, so the lower index is expected.
    EXPECT_EQ(state::findInArray(names, "Sport"), 1);
    EXPECT_EQ(state::findInArray(names, "sport"), -1);
    EXPECT_EQ(state::findInArray({}, "x"), -1);
}

}  // namespace
