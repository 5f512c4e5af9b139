#pragma once
// Arranging the rows of one far-field section for a polar plot: the total
// level of each direction, the direction of the maximum, and the cuts to
// draw (the angle that varies along each cut).

#include <vector>

#include "tools/plot/report_reader.h"

namespace zantrix::plot {

// Power sum of the two components in dB: 10 log10(10^(H/10) + 10^(V/10)),
// a component without field adding nothing. noFieldLevel when neither
// component has field.
double totalLevel(const PatternRow& row);

enum class CutKind {
    elevation,  // fixed azimuth, the zenith angle varies
    azimuth,    // fixed zenith, the azimuth varies
};

struct Cut {
    CutKind kind = CutKind::elevation;
    double fixedAngle = 0;         // the azimuth of an elevation cut, the zenith of an azimuth cut
    std::vector<PatternRow> rows;  // in report order
};

// The angle that varies along the cut, in degrees.
double varyingAngle(const Cut& cut, const PatternRow& row);

struct PatternLayout {
    // True when both angles vary. The section is then shown by its two
    // principal cuts: the elevation cut at the azimuth of the maximum and
    // the azimuth cut at its zenith.
    bool grid = false;
    int zenithCount = 0;   // distinct zenith angles in the section
    int azimuthCount = 0;  // distinct azimuth angles
    std::vector<Cut> cuts;
    bool anyField = false;  // some direction has field
    PatternRow maximum;     // first row of the greatest total level (when anyField)
    double maximumTotal = noFieldLevel;
};

// Lays out a section with at least one row. A section whose zenith angles
// are all equal is an azimuth cut (so is a single direction); one whose
// azimuth angles are all equal is an elevation cut; anything else is a grid.
PatternLayout arrangeCuts(const std::vector<PatternRow>& rows);

}  // namespace zantrix::plot
