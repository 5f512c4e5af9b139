#pragma once
// The output options of a pass: the current table, the radiation pattern
// and its zenith and azimuth ranges.

#include "run/dialogue.h"
#include "run/model_state.h"

namespace zantrix {

// Asks "Current printout (Y/N)?"; when matrixSolved is 0 also "Radiation
// pattern (Y/N)?" and, unless that answer is "N", the pattern ranges.
void askOutputOptions(ModelState& model, Dialogue& dialogue);

// Asks the zenith and azimuth ranges; counts below 1 become 1. The entry
// point of a "Change Pattern" pass.
void askPatternRanges(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
