/*
 * Chooses what a polar plot shows of one section. arrangeCuts makes one pass over the rows to
 * collect the distinct angles and the strongest direction by totalLevel, then builds either a
 * single cut with all rows or two cuts through the maximum.
 */
#include "tools/plot/pattern_cuts.h"

#include <cmath>
#include <set>

namespace zantrix::plot {

// Levels are added as powers, not as decibels: two components of 0 dB give a power of 2, which is
// 3.01 dB.
double totalLevel(const PatternRow& row) {
    double power = 0;
    if (hasField(row.hLevel)) power += std::pow(10.0, row.hLevel / 10.0);
    if (hasField(row.vLevel)) power += std::pow(10.0, row.vLevel / 10.0);
    return power > 0 ? 10.0 * std::log10(power) : noFieldLevel;
}

double varyingAngle(const Cut& cut, const PatternRow& row) {
    return cut.kind == CutKind::elevation ? row.zenith : row.azimuth;
}

PatternLayout arrangeCuts(const std::vector<PatternRow>& rows) {
    PatternLayout layout;
    std::set<double> zeniths, azimuths;
    for (const PatternRow& r : rows) {
        zeniths.insert(r.zenith);
        azimuths.insert(r.azimuth);
        const double total = totalLevel(r);
        // The strict comparison keeps the first of equal maxima; anyField lets the first row with
        // field in whatever its level.
        if (hasField(total) && (!layout.anyField || total > layout.maximumTotal)) {
            layout.anyField = true;
            layout.maximumTotal = total;
            layout.maximum = r;
        }
    }
    layout.zenithCount = static_cast<int>(zeniths.size());
    layout.azimuthCount = static_cast<int>(azimuths.size());
    // Without any field the first row stands in, so that a grid still has angles to cut at.
    if (!layout.anyField && !rows.empty()) layout.maximum = rows.front();

    if (layout.zenithCount == 1) {
        layout.cuts.push_back(Cut{CutKind::azimuth, rows.front().zenith, rows});
    } else if (layout.azimuthCount == 1) {
        layout.cuts.push_back(Cut{CutKind::elevation, rows.front().azimuth, rows});
    } else {
        layout.grid = true;
        // With zeniths 0, 45, 90, azimuths 0, 90 and the maximum at zenith 45, azimuth 90, the
        // elevation cut gets three rows at azimuth 90 and the azimuth cut two at zenith 45.
        Cut elevation{CutKind::elevation, layout.maximum.azimuth, {}};
        Cut azimuth{CutKind::azimuth, layout.maximum.zenith, {}};
        for (const PatternRow& r : rows) {
            // Exact comparison of doubles works because the fixed angle is copied from one of
            // these same rows.
            if (r.azimuth == elevation.fixedAngle) elevation.rows.push_back(r);
            if (r.zenith == azimuth.fixedAngle) azimuth.rows.push_back(r);
        }
        layout.cuts.push_back(elevation);
        layout.cuts.push_back(azimuth);
    }
    return layout;
}

}  // namespace zantrix::plot
