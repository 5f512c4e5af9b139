#pragma once
// The picture of one far-field section as an SVG document: a polar plot of
// the H, V and total levels against the angle that varies, rings with
// labels clear of the spokes, the summary (the maximum and its direction,
// the front-to-back ratio, the half-power beamwidths) and the context of
// the pass. Antenna gains are in dBi, cross sections in dBsm; an elevation
// cut of an antenna is read by elevation above the horizon, its zenith
// angles shown beside.

#include <string>

#include "report/report_reader.h"

namespace zantrix::plot {

using namespace zantrix::report;

// How the rings place a level.
//  - logPeriodic (the default): the ARRL-style log-periodic scale, the
//    radius shrinking by 0.89 for every 2 dB below the maximum, rings at 0,
//    -3, -10, -20 and -30 dB from it. It spreads the main lobe, where the
//    gain and beamwidth are read, and still shows side lobes and nulls 30
//    to 40 dB down; it is the scale radio amateurs know from the published
//    pattern charts.
//  - linear: the radius linear in dB, rings every 10 dB, a floor
//    plotRangeDb below the maximum (lower levels at the centre); it gives
//    deep nulls as much room as the main lobe.
enum class RingScale { logPeriodic, linear };

// Depth of the linear scale below the maximum.
constexpr double plotRangeDb = 40.0;
constexpr double ringStepDb = 10.0;

struct PatternPicture {
    std::string reportName;  // the file the section came from
    std::string modelName;   // names the model in the title; empty: the report's name
    RingScale scale = RingScale::logPeriodic;
    // False on the page, which writes the title, the context and the summary
    // as its own text: the picture is then the plot and its legend alone.
    bool header = true;
};

// Renders a readable section (no problem, at least one row).
std::string renderPatternSvg(const PatternSection& section, const PatternPicture& how);

}  // namespace zantrix::plot
