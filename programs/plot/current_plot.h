#pragma once
// The currents along each wire as an SVG document: the amplitude and the
// phase of every pulse against its distance from end one of its wire, one
// line per wire, for one current table.

#include <string>
#include <vector>

#include "report/report_reader.h"

namespace zantrix::plot {

using namespace zantrix::report;

// One pulse of a wire at its distance from the wire's end one.
struct WireCurrentPoint {
    double position = 0;  // metres along the wire from end one
    int pulse = 0;
    double amplitude = 0;
    double phase = 0;
};

struct WireCurrents {
    int wire = 0;
    std::vector<WireCurrentPoint> points;  // in order along the wire
};

// The currents of a table laid along the wires of the pass's geometry.
// Without a geometry, every pulse of the table stands on one line, at its
// pulse number.
std::vector<WireCurrents> currentsAlongWires(const CurrentTable& table);

std::string renderCurrentsSvg(const CurrentTable& table, const std::string& title);

}  // namespace zantrix::plot
