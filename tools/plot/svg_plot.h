#pragma once
// The picture of one far-field section as an SVG document: a polar plot of
// the H, V and total levels against the angle that varies, dB rings with
// labels clear of the spokes, a floor 40 dB below the maximum, the summary
// (the maximum and its direction, the front-to-back ratio, the half-power
// beamwidths) and the context of the pass.

#include <string>

#include "tools/plot/report_reader.h"

namespace zantrix::plot {

// Depth of the plot below the maximum: levels under it are drawn at the
// centre.
constexpr double plotRangeDb = 40.0;
constexpr double ringStepDb = 10.0;

// Renders a readable section (no problem, at least one row). reportName is
// the file the section came from, shown in the title.
std::string renderPatternSvg(const PatternSection& section, const std::string& reportName);

}  // namespace zantrix::plot
