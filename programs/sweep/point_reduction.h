#pragma once
// Reductions of one frequency's pattern to the columns of a sweep.

#include <vector>

#include "app/analysis.h"
#include "programs/sweep/sweep_point.h"

namespace zantrix::sweep {

// The maximum total level over the directions (the first of equal maxima)
// and the front-to-back ratio, when the grid holds the back direction: in
// free space (environment 1) the maximum against the opposite direction
// (zenith 180 - theta, azimuth phi + 180); over perfect ground (environment
// 2), where that direction looks into the ground, against the direction
// behind at the same zenith angle (azimuth phi + 180). Angles agree to a
// thousandth of a degree, azimuths taken round the circle.
// Directions with no field (-999) do not count as a maximum.
void reduceGain(const std::vector<Direction>& directions, const std::vector<DirectionLevel>& levels,
                int environment, SweepPoint& point);
// The same on the analysis' own pattern rows, read in place: a point of a
// large pattern keeps no copy of it.
void reduceGain(const std::vector<PatternRow>& pattern, int environment, SweepPoint& point);

}  // namespace zantrix::sweep
