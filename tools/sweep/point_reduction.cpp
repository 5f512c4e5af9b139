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
                int environment, SweepPoint& point) {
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

    // In free space the back is the opposite direction; over ground that
    // direction looks into the ground, so the back is the direction behind
    // at the same elevation (the rule of the pattern pictures too).
    const Direction front = directions[best];
    const bool overGround = environment == 2;
    const float backZenith = overGround ? front.zenith : 180.0f - front.zenith;
    const bool onTheAxis = sameZenith(front.zenith, 0.0f) || sameZenith(front.zenith, 180.0f);
    if (overGround && onTheAxis) return;  // straight up has no back above the ground
    for (size_t i = 0; i < levels.size() && i < directions.size(); ++i) {
        // On the axis every azimuth names the same direction.
        if (sameZenith(directions[i].zenith, backZenith) &&
            (onTheAxis || sameAzimuth(directions[i].azimuth, front.azimuth + 180.0f))) {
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
