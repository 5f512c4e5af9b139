#pragma once
// Arranging the rows of one far-field section for a polar plot: the total
// level of each direction, the direction of the maximum, the cuts to draw
// (an elevation cut joined with the opposite azimuth where the section holds
// it), and the summary a user quotes: the maximum, the front-to-back ratio
// and the half-power beamwidth.

#include <optional>
#include <string>
#include <vector>

#include "report/pattern_peak.h"
#include "report/report_reader.h"

namespace zantrix::report {

// The total level of a row (totalLevelDb of core/pattern_level.h).
double totalLevel(const PatternRow& row);

enum class CutKind {
    elevation,  // fixed azimuth, the zenith angle varies
    azimuth,    // fixed zenith, the azimuth varies
};

// One cut: its rows in drawing order and, for each, the angle of the polar
// plot in degrees. An elevation cut runs clockwise from zenith 0 at the
// top; a joined elevation cut goes on from the opposite azimuth, zenith z
// there being drawn at 360 - z, so that the two halves make one figure.
struct Cut {
    CutKind kind = CutKind::elevation;
    double fixedAngle = 0;     // the azimuth of an elevation cut, the zenith of an azimuth cut
    bool joined = false;       // an elevation cut made of azimuths phi and phi + 180
    double oppositeAngle = 0;  // phi + 180 as the table prints it, when joined
    std::vector<PatternRow> rows;
    std::vector<double> angles;  // the plot angle of each row
};

// True when the cut steps evenly through a whole turn (its last direction
// one step before the first, or the first again).
bool coversFullTurn(const Cut& cut);

struct PatternLayout {
    // True when both angles vary beyond one opposite pair of azimuths. The
    // section is then shown by its two principal cuts: the elevation cut at
    // the azimuth of the maximum (joined with the opposite azimuth when the
    // section holds it) and the azimuth cut at its zenith.
    bool grid = false;
    int zenithCount = 0;   // distinct zenith angles in the section
    int azimuthCount = 0;  // distinct azimuth angles
    std::vector<Cut> cuts;
    bool anyField = false;  // some direction has field
    PatternRow maximum;     // first row of the greatest total level (when anyField)
    double maximumTotal = kNoFieldLevel;
};

// Lays out a section with at least one row. A section whose zenith angles
// are all equal is an azimuth cut (so is a single direction); one whose
// azimuth angles are all equal is an elevation cut, and so is one of two
// opposite azimuths, joined; anything else is a grid.
PatternLayout arrangeCuts(const std::vector<PatternRow>& rows);

struct Beamwidth {
    CutKind kind = CutKind::elevation;
    double degrees = 0;
};

struct PatternSummary {
    bool anyField = false;
    double maximumTotal = kNoFieldLevel;
    PatternRow maximum;
    // The direction behind the maximum and the ratio of the two totals, when
    // the section holds it. In free space it is the opposite direction
    // (zenith 180 - z, azimuth phi + 180); over perfect ground, where that
    // one looks into the ground, the direction behind at the same elevation
    // (zenith z, azimuth phi + 180).
    std::optional<PatternRow> back;
    std::optional<double> frontToBackDb;  // unset with back when the back has no field
    // The half-power (-3 dB) beamwidth of each drawn cut through the
    // maximum whose two -3 dB points lie inside it.
    std::vector<Beamwidth> beamwidths;
};

PatternSummary summarise(const std::vector<PatternRow>& rows, const PatternLayout& layout,
                         int environment);

// The elevation above the horizon of a direction at this zenith angle:
// 90 - zenith from the zenith axis down to the horizon and on to straight
// down (zenith 180, elevation -90); a zenith beyond 180 looks the other
// way, at zenith - 270.
double elevationOf(double zenith);

// The direction of a row as a user reads it: "elevation 30.0 deg (zenith
// 60.0), azimuth 120.0 deg" for an antenna, whose users quote the
// elevation; "zenith 60.0, azimuth 120.0 deg" for a scatterer, whose plane
// wave is given by its zenith angle too.
std::string directionText(const PatternRow& row, bool elevationFirst);

// The different directions of a cut, counted up to three (enough for a
// curve): rows at zenith 0 (or 180) are one direction whatever their
// azimuth.
size_t distinctDirections(const Cut& cut);

// The summary in one line, for stdout and the page: "maximum gain 7.300
// dBi at elevation 0.0 deg (zenith 90.0), azimuth 0.0 deg; front-to-back
// 18.7 dB; half-power beamwidth 64.3 deg in azimuth" for an antenna pattern;
// "maximum RCS -9.500 dBsm at zenith 90.0, azimuth 0.0 deg" for a
// scatterer.
std::string summaryLine(const PatternSummary& s, SectionKind kind);

// "1 direction", "2 directions".
std::string counted(size_t n, const std::string& singular);

}  // namespace zantrix::report
