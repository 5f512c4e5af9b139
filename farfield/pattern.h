#pragma once
// The far field over the pattern grid: power gain of an antenna in dB, or
// radar cross section of a scatterer in dBsm, for the horizontal and the
// vertical component with their phases.

#include "run/dialogue.h"
#include "run/model_state.h"

namespace zantrix {

// Writes the pattern section to OUTPUT from the currents of the last
// solution and the ranges of the output options.
void writePattern(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
