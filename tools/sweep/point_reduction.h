#pragma once
// Reductions of one frequency's pattern to the columns of a sweep.

#include <vector>

#include "tools/sweep/sweep_point.h"

namespace zantrix::sweep {

// The angles of two directions agree to a thousandth of a degree, azimuths
// taken round the circle.
bool sameZenith(float a, float b);
bool sameAzimuth(float a, float b);

// The maximum total level over the directions (the first of equal maxima)
// and the front-to-back ratio: the maximum against the direction at the
// same zenith angle and the opposite azimuth, when the grid holds it.
// Directions with no field (-999) do not count as a maximum.
void reduceGain(const std::vector<Direction>& directions, const std::vector<DirectionLevel>& levels,
                SweepPoint& point);

}  // namespace zantrix::sweep
