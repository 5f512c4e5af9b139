#include "programs/sweep/point_reduction.h"

#include <algorithm>
#include <cmath>

#include "report/pattern_cuts.h"

namespace zantrix::sweep {

namespace {

constexpr double kAngleTolerance = 1e-3;  // degrees


}  // namespace

namespace {

// The reduction over `count` directions, each given as the program
// accumulates it (`direction(i)`) with its total level (`total(i)`).
template <typename DirectionOf, typename TotalOf>
void reduce(size_t count, const DirectionOf& direction, const TotalOf& total, int environment,
            SweepPoint& point) {
    point.hasMaxGain = false;
    point.hasFrontToBack = false;
    size_t best = count;
    for (size_t i = 0; i < count; ++i) {
        const double level = total(i);
        if (!std::isfinite(level) || level <= kNoFieldLevel) continue;
        if (best == count || level > total(best)) best = i;
    }
    if (best == count) return;
    point.hasMaxGain = true;
    point.maxGainDb = total(best);
    point.maxGainDirection = direction(best);

    // The back as the pattern pictures take it (report::isBackOf).
    const Direction front = direction(best);
    for (size_t i = 0; i < count; ++i) {
        const Direction d = direction(i);
        if (report::isBackOf(front.zenith, front.azimuth, d.zenith, d.azimuth, environment,
                           kAngleTolerance)) {
            point.hasFrontToBack = true;
            // No field at the back: the ratio is unbounded.
            const double back = total(i);
            point.frontToBackDb =
                std::isfinite(back) && back > kNoFieldLevel ? total(best) - back : HUGE_VAL;
            return;
        }
    }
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
