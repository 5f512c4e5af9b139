#pragma once
// The sweep's use of the program's analysis: the first pass of an answer
// file as the model of the sweep, and that pass at one frequency reduced to
// a point.

#include <string>
#include <string_view>

#include "app/analysis.h"
#include "tools/sweep/sweep_runner.h"

namespace zantrix::sweep {

struct SweepModel {
    bool ok = false;
    std::string error;  // the program's error report or refusal text
    AnalysisInput input;
    SweepLayout layout;
};

// Reads the first pass of an answer file with the program's readers.
SweepModel readSweepModel(std::string_view answers);

// Runs the pass at one frequency (the answer file's frequency replaced) and
// reduces it: the impedance of each source (not a number where no current
// flows at the source), the input power, the maximum gain and the
// front-to-back ratio, or for a scatterer the cross section of every
// direction, and the health check's finding. A refusal of the program and a
// singular matrix fail the point.
PointOutcome analysePoint(const AnalysisInput& input, float frequencyMhz, Arithmetic arithmetic);

}  // namespace zantrix::sweep
