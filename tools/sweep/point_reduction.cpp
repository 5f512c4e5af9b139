/*
 * Finds the strongest direction of one frequency's pattern and compares it with the first
 * direction that counts as its back. levels[i] belongs to directions[i], and entries beyond the
 * shorter list are ignored. Both flags are cleared first; without a field or a back direction the
 * matching values in point keep their old contents, so readers must test the flags.
 */
#include "tools/sweep/point_reduction.h"

#include <cmath>

#include "tools/plot/pattern_cuts.h"

namespace zantrix::sweep {

namespace {

constexpr double kAngleTolerance = 1e-3;  // degrees
constexpr double kNoField = -999.0;

}  // namespace

void reduceGain(const std::vector<Direction>& directions, const std::vector<DirectionLevel>& levels,
                int environment, SweepPoint& point) {
    point.hasMaxGain = false;
    point.hasFrontToBack = false;
    // levels.size() stands for "none found yet".
    size_t best = levels.size();
    for (size_t i = 0; i < levels.size() && i < directions.size(); ++i) {
        const double level = levels[i].total;
        if (!std::isfinite(level) || level <= kNoField) continue;
        if (best == levels.size() || level > levels[best].total) best = i;
    }
    if (best == levels.size()) return;
    point.hasMaxGain = true;
    point.maxGainDb = levels[best].total;
    point.maxGainDirection = directions[best];

    // The back as the pattern pictures take it (plot::isBackOf).
    const Direction front = directions[best];
    for (size_t i = 0; i < levels.size() && i < directions.size(); ++i) {
        if (plot::isBackOf(front.zenith, front.azimuth, directions[i].zenith,
                           directions[i].azimuth, environment, kAngleTolerance)) {
            point.hasFrontToBack = true;
            // No field at the back: the ratio is unbounded.
            const double back = levels[i].total;
            // Levels in dB subtract: 7.5 in front and -4.5 behind give 12.
            point.frontToBackDb =
                std::isfinite(back) && back > kNoField ? levels[best].total - back : HUGE_VAL;
            return;
        }
    }
}

}  // namespace zantrix::sweep
