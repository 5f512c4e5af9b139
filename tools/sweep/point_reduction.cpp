#include "tools/sweep/point_reduction.h"

#include <cmath>

namespace zantrix::sweep {

namespace {

constexpr double kAngleTolerance = 1e-3;  // degrees
constexpr double kNoField = -999.0;

}  // namespace

bool sameZenith(float a, float b) { return std::fabs(double(a) - double(b)) <= kAngleTolerance; }

bool sameAzimuth(float a, float b) {
    const double d = std::fmod(std::fabs(double(a) - double(b)), 360.0);
    return d <= kAngleTolerance || 360.0 - d <= kAngleTolerance;
}

void reduceGain(const std::vector<Direction>& directions, const std::vector<DirectionLevel>& levels,
                SweepPoint& point) {
    point.hasMaxGain = false;
    point.hasFrontToBack = false;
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

    const Direction front = directions[best];
    for (size_t i = 0; i < levels.size() && i < directions.size(); ++i) {
        if (sameZenith(directions[i].zenith, front.zenith) &&
            sameAzimuth(directions[i].azimuth, front.azimuth + 180.0f)) {
            point.hasFrontToBack = true;
            // No field at the back: the ratio is unbounded.
            const double back = levels[i].total;
            point.frontToBackDb =
                std::isfinite(back) && back > kNoField ? levels[best].total - back : HUGE_VAL;
            return;
        }
    }
}

}  // namespace zantrix::sweep
