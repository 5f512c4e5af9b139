#pragma once
// The output options of a pass: the current table, the radiation pattern
// and its zenith and azimuth ranges.
//
// Prompts go to the console only (cursor left on the prompt's line); the
// one-character answers are read "(A1)" and the ranges list-directed. No
// answer is echoed into OUTPUT. Only an upper-case "N" means no.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Asks "Current printout (Y/N)?" into currentPrintoutAnswer. When
// matrixSolved is 1 (a pass that reuses the stored inverse) it stops there,
// leaving patternAnswer and the ranges as they were. Otherwise it asks
// "Radiation pattern (Y/N)?" into patternAnswer and, unless that answer is
// "N", the pattern ranges (askPatternRanges).
void askOutputOptions(ModelState& model, Dialogue& dialogue);

// Asks the zenith range (zenithStart, zenithStep, zenithCount) and then the
// azimuth range (azimuthStart, azimuthStep, azimuthCount), each in one
// list-directed read; a count below 1 becomes 1, nothing else is tested.
// The entry point of a "Change Pattern" pass.
void askPatternRanges(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
