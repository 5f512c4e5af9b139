#pragma once
// The sweep on a structured model (app/model.h) with the engine: its layout
// and each frequency reduced to a point, as analysis_points.h does for the
// first pass of an answer file.

#include <string>
#include <vector>

#include "app/engine.h"
#include "programs/sweep/analysis_points.h"
#include "programs/sweep/sweep_runner.h"

namespace zantrix::sweep {

struct ModelSweep {
    bool ok = false;
    // The engine's refusal, every reason a line beginning "Refused: ".
    std::string error;
    SweepLayout layout;
    // What the engine noted (a site by position taken to its pulse).
    std::vector<std::string> notes;
};

// The layout of a sweep of `model`, a deck's (its sources' pulses, whether
// it has a pattern and loads), from the engine's placement of the model at its first
// frequency; a refusal of the engine fails it.
ModelSweep prepareModelSweep(const Model& model);

// The model at one frequency, reduced to a point as analysePoint reduces an
// answer file's pass; its loads evaluated at that frequency. The health
// cell holds the short codes of the engine's warnings (the engine makes no
// health check).
PointOutcome analyseModelPoint(const Model& model, float frequencyMhz,
                               const MachineSplit& split = {});

}  // namespace zantrix::sweep
