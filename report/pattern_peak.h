#pragma once
// The strongest direction of a pattern and the direction behind it, over any
// sequence of directions: the rows of a report's far-field section, the
// analysis' own rows, a sweep's directions. The pictures' summary, the
// sweep's columns and zantrix-nec's maxima all take them from here.

#include <cmath>
#include <cstddef>

#include "core/pattern_level.h"

namespace zantrix::report {

// Whether a direction of a pattern grid is the back of the front direction,
// for the front-to-back ratio: in free space (environment 1) the opposite
// direction (zenith 180 - z, azimuth phi + 180, any azimuth on the axis);
// over perfect ground (environment 2) the direction behind at the same
// elevation, and none for a front straight up. Angles in degrees agree
// within `tolerance`; azimuths also whole turns apart.
bool isBackOf(double frontZenith, double frontAzimuth, double zenith, double azimuth,
              int environment, double tolerance);

// The index of the strongest of `count` levels, level(i) giving the i-th
// (the total level of a pattern's direction i, say): the first of the
// greatest levels that have a field (a level that is not finite has none);
// `count` when none has a field.
template <class LevelOf>
size_t strongestOf(size_t count, const LevelOf& level) {
    size_t best = count;
    for (size_t i = 0; i < count; ++i) {
        const double here = level(i);
        if (!std::isfinite(here) || !hasField(here)) continue;
        if (best == count || here > level(best)) best = i;
    }
    return best;
}

// The index of the first of `count` directions that is the back of
// direction `front` (isBackOf), zenith(i) and azimuth(i) giving the angles
// of direction i; `count` when the directions hold none.
template <class ZenithOf, class AzimuthOf>
size_t directionBehind(size_t count, size_t front, const ZenithOf& zenith, const AzimuthOf& azimuth,
                       int environment, double tolerance) {
    const double z = zenith(front), a = azimuth(front);
    for (size_t i = 0; i < count; ++i)
        if (isBackOf(z, a, zenith(i), azimuth(i), environment, tolerance)) return i;
    return count;
}

}  // namespace zantrix::report
