#pragma once
// The report of a solution: the "Source Data" blocks of an antenna with the
// input power, the table of all pulse currents, and the notice that the
// loaded matrix has no inverse. Both reports of a solution go to OUTPUT only.
// The two reports of a solution are written once for both arithmetics.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Runs after computeCurrents and computeInputPower, for both problem kinds.
// Writes to OUTPUT, for an antenna, one Source Data block per voltage source
// (the values of sourceData): pulse, voltage, current, input impedance and the
// power sum so far. When the current at a source is zero (its squared
// magnitude is 0 as stored) the impedance is not divided out: the block says
// in its Impedance line that the impedance is undefined, and the power sum is
// still formed. Changes nothing in the model.
template <typename Real>
void reportSourceData(const BasicModelState<Real>& model, Dialogue& dialogue);

// Runs right after reportSourceData. Unless currentPrintoutAnswer is "N"
// (upper case only), writes the current table of pulses 1..pulseCount to
// OUTPUT: real and imaginary part, amplitude and phase in degrees (-180 to
// +180; a current on the negative real axis is shown at 180). The amplitude
// comes from the current as it stands; a real part that is exactly 0 is
// shown, and used for the phase, as kZeroRealPartStandIn, the value
// replaceZeroRealParts stores afterwards. Changes nothing in the model.
template <typename Real>
void reportCurrents(const BasicModelState<Real>& model, Dialogue& dialogue);

// Runs instead of the currents when invertMatrix has found the loaded matrix
// singular: a blank line and a notice, first on the console, then in OUTPUT.
// Reads nothing of the model.
void reportSingularMatrix(const ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
