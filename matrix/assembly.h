#pragma once
// Assembly of the impedance matrix of the pulse expansion, in the scale of
// the stored matrix (ohms divided by j matrixScale).

#include "run/model_state.h"

namespace zantrix {

// Clears rows and columns 1..pulseCount of impedanceMatrix and fills them
// from the potential integrals, with the image pass over ground.
void assembleMatrix(ModelState& model);

}  // namespace zantrix
