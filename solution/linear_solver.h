#pragma once
// The solution of the loaded system: loads onto the diagonal, the in-place
// inverse of the stored matrix, and the pulse currents from the inverse and
// the sources.

#include "run/model_state.h"

namespace zantrix {

// Adds loadValue(l) to the diagonal entry (loadPulse(l), loadPulse(l)) for
// every load, in input order.
void addLoads(ModelState& model);

// Replaces rows and columns 1..pulseCount of impedanceMatrix by its inverse
// (Gauss-Jordan elimination with full pivoting, in place). Returns false,
// and leaves the matrix in no defined state, when a pivot of magnitude zero
// is met: the matrix is singular and no inverse exists.
bool invertMatrix(ModelState& model);

// pulseCurrent(1..pulseCount), in amperes, from the inverse and the sources.
void computeCurrents(ModelState& model);

}  // namespace zantrix
