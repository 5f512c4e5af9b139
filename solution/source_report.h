#pragma once
// The report of a solution: the "Source Data" blocks of an antenna with the
// input power, and the table of all pulse currents.

#include "run/dialogue.h"
#include "run/model_state.h"

namespace zantrix {

// Sets inputPower (0 for a scatterer) and writes one Source Data block per
// voltage source to OUTPUT.
void reportSourceData(ModelState& model, Dialogue& dialogue);

// Writes the current table to OUTPUT unless currentPrintoutAnswer is "N". A
// current whose real part is exactly 0 has it replaced by 1.0E-10, which
// later readers see.
void reportCurrents(ModelState& model, Dialogue& dialogue);

// Tells the console and OUTPUT that the matrix is singular and has no inverse.
void reportSingularMatrix(ModelState& model, Dialogue& dialogue);

// 0 for zero (either sign), 1 for positive, -1 for negative.
constexpr float realSign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

}  // namespace zantrix
