#include "programs/sweep/point_reduction.h"

#include <algorithm>
#include <cmath>

#include "report/pattern_peak.h"

namespace zantrix::sweep {

namespace {

constexpr double kAngleTolerance = 1e-3;  // degrees

// The reduction over `count` directions, each given as the program
// accumulates it (`direction(i)`) with its total level (`total(i)`): the
// strongest direction and the one behind it as the pattern pictures take
// them.
template <typename DirectionOf, typename TotalOf>
void reduce(size_t count, const DirectionOf& direction, const TotalOf& total, int environment,
            SweepPoint& point) {
    point.hasMaxGain = false;
    point.hasFrontToBack = false;
    const size_t best = report::strongestOf(count, total);
    if (best == count) return;
    point.hasMaxGain = true;
    point.maxGainDb = total(best);
    point.maxGainDirection = direction(best);

    const size_t back = report::directionBehind(
        count, best, [&](size_t i) { return double(direction(i).zenith); },
        [&](size_t i) { return double(direction(i).azimuth); }, environment, kAngleTolerance);
    if (back == count) return;
    point.hasFrontToBack = true;
    // No field at the back: the ratio is unbounded.
    const double level = total(back);
    point.frontToBackDb = std::isfinite(level) && hasField(level) ? total(best) - level : HUGE_VAL;
}

}  // namespace

void reduceGain(const std::vector<Direction>& directions, const std::vector<DirectionLevel>& levels,
                int environment, SweepPoint& point) {
    reduce(
        std::min(directions.size(), levels.size()), [&](size_t i) { return directions[i]; },
        [&](size_t i) { return levels[i].total; }, environment, point);
}

void reduceGain(const std::vector<PatternRow>& pattern, int environment, SweepPoint& point) {
    reduce(
        pattern.size(),
        [&](size_t i) {
            return Direction{static_cast<float>(pattern[i].zenith),
                             static_cast<float>(pattern[i].azimuth)};
        },
        [&](size_t i) { return pattern[i].total; }, environment, point);
}

}  // namespace zantrix::sweep
