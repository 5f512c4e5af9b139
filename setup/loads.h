#pragma once
// Lumped loads R + jX on chosen pulses, read and stored in the scale of the
// stored impedance matrix.

#include "run/dialogue.h"
#include "run/model_state.h"

namespace zantrix {

// Reads loadCount and every load; stores loadPulse and loadValue =
// (X' / matrixScale, -(R' / matrixScale)), where R' and X' are the typed
// values multiplied by environment on a ground pulse.
void readLoads(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
