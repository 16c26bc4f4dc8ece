#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "state/orientation.h"

namespace {

using state::Houding;
using Opt = std::optional<Houding>;

struct Reading {
    double x, y, z;
    Opt expected;
};

// Each threshold with a reading just inside it and one on its edge (the edges themselves are out).
TEST(Orientation, ReadingsOnBothSidesOfEachThreshold) {
    const std::vector<Reading> table = {
        // On the left side: x above 0.8, y below 0.5, z below 0.6.
        {0.81, 0.49, 0.59, Houding::links},
        {0.80, 0.0, 0.0, std::nullopt},
        {0.9, 0.50, 0.0, std::nullopt},
        {0.9, 0.0, 0.60, std::nullopt},
        // On the right side: x below -0.8.
        {-0.81, 0.49, 0.59, Houding::rechts},
        {-0.80, 0.0, 0.0, std::nullopt},
        {-0.9, 0.50, 0.0, std::nullopt},
        {-0.9, 0.0, 0.60, std::nullopt},
        // Upright: x below 0.5, y above 0.8, z below 0.7.
        {0.49, 0.81, 0.69, Houding::portret},
        {0.50, 0.9, 0.0, std::nullopt},
        {0.0, 0.80, 0.0, std::nullopt},
        {0.0, 0.9, 0.70, std::nullopt},
        {-0.9, 0.9, 0.0, Houding::portret},  // any x below 0.5 with the phone standing
        // Lying flat on the table, and upside down.
        {0.0, 0.0, 1.0, std::nullopt},
        {0.0, -0.98, 0.1, std::nullopt},
    };
    for (const auto& r : table) {
        EXPECT_EQ(state::houdingUit({r.x, r.y, r.z}), r.expected) << r.x << " " << r.y << " " << r.z;
    }
}

TEST(Orientation, OnlyAChangeIsReportedAndAReadingInBetweenKeepsTheState) {
    state::Orientation o;
    const platform::Acceleration flat{0, 0, 1}, left{0.98, 0.05, 0.17}, right{-0.98, 0.05, 0.17},
        upright{0.02, 0.97, 0.24};
    struct Step {
        platform::Acceleration reading;
        Opt reported;
        Houding huidigpos;
    };
    const std::vector<Step> steps = {
        {upright, std::nullopt, Houding::portret},  // the start state already
        {flat, std::nullopt, Houding::portret},
        {left, Houding::links, Houding::links},
        {left, std::nullopt, Houding::links},
        {flat, std::nullopt, Houding::links},       // laid down on the table while turned: still turned
        {right, Houding::rechts, Houding::rechts},  // straight from one side to the other
        {upright, Houding::portret, Houding::portret},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(o.lees(steps[i].reading), steps[i].reported) << "step " << i;
        EXPECT_EQ(o.huidigpos, steps[i].huidigpos) << "step " << i;
        EXPECT_EQ(o.vorigpos, steps[i].huidigpos) << "step " << i;
    }
    EXPECT_EQ(state::naam(Houding::links), "links");
    EXPECT_EQ(state::code(Houding::rechts), 3);
}

}  // namespace
