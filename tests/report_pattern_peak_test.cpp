// The strongest direction of a pattern and the one behind it, which the
// pictures' summary, the sweep's columns and zantrix-nec's maxima share.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "report/pattern_peak.h"

namespace zantrix::report {
namespace {

TEST(PatternPeak, TheStrongestIsTheFirstOfTheGreatestLevelsWithAField) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct Case {
        const char* what;
        std::vector<double> levels;
        size_t strongest;
    } cases[] = {
        {"the first of two equal maxima", {1.0, 5.0, 2.0, 5.0}, 1},
        {"a maximum below zero", {-40.0, -12.5, -30.0}, 1},
        {"no field is never the maximum", {-999.0, -999.0}, 2},
        {"below the no-field level neither", {-1000.0, -999.5}, 2},
        {"a level that is not a number is skipped", {nan, -3.0, nan}, 1},
        {"an infinite level is no maximum", {inf, 1.0, -inf}, 1},
        {"a level just above no field counts", {-999.0, -998.999}, 1},
        {"nothing to choose from", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(strongestOf(c.levels.size(), [&](size_t i) { return c.levels[i]; }), c.strongest);
    }
}

TEST(PatternPeak, TheDirectionBehindDependsOnTheGround) {
    // A grid of zenith 60 and 120 at azimuths 0 and 180.
    const std::vector<std::array<double, 2>> grid = {{60, 0}, {120, 0}, {60, 180}, {120, 180}};
    const auto zenith = [&](size_t i) { return grid[i][0]; };
    const auto azimuth = [&](size_t i) { return grid[i][1]; };
    // Free space: the opposite direction, below the horizon when the front
    // is above it.
    EXPECT_EQ(directionBehind(grid.size(), 0, zenith, azimuth, 1, 1e-3), 3u);
    // Over perfect ground: behind at the same elevation.
    EXPECT_EQ(directionBehind(grid.size(), 0, zenith, azimuth, 2, 1e-3), 2u);
    // A grid without the back says so.
    EXPECT_EQ(directionBehind(2, 0, zenith, azimuth, 2, 1e-3), 2u);
    // Straight up over ground has no back at all.
    const std::vector<std::array<double, 2>> up = {{0, 0}, {0, 180}};
    EXPECT_EQ(directionBehind(
                  up.size(), 0, [&](size_t i) { return up[i][0]; },
                  [&](size_t i) { return up[i][1]; }, 2, 1e-3),
              up.size());
}

}  // namespace
}  // namespace zantrix::report
