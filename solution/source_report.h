#pragma once
// The report of a solution: the "Source Data" blocks of an antenna with the
// input power, the table of all pulse currents, and the notice that the
// loaded matrix has no inverse. Both reports of a solution go to OUTPUT only.
// The two reports of a solution are written once for both arithmetics.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Runs right after computeCurrents, for both problem kinds. Reads
// problemKind, sourceCount, sourcePulse, sourceVoltage, pulseCurrent; sets
// inputPower (0 for a scatterer, otherwise the running sum over the sources
// of the power each delivers) and writes to OUTPUT one Source Data block per
// voltage source: pulse, voltage, current, input impedance and the power sum
// so far. When the current at a source is zero (its squared magnitude is 0
// in single precision) the impedance is not divided out: the block says in
// its Impedance line that the impedance is undefined, and the power sum is
// still formed.
// The input impedance V / I of a source as the Source Data block prints it:
// false, and z zero, when no current flows (|I|^2 is 0 as stored).
template <typename Real>
bool inputImpedance(BasicComplex<Real> v, BasicComplex<Real> i, BasicComplex<Real>& z);

template <typename Real>
void reportSourceData(BasicModelState<Real>& model, Dialogue& dialogue);

// Runs right after reportSourceData. Unless currentPrintoutAnswer is "N"
// (upper case only), writes the current table of pulses 1..pulseCount to
// OUTPUT: real and imaginary part, amplitude and phase in degrees (-180 to
// +180; a current on the negative real axis is shown at 180). A current
// whose real part is exactly 0 has it replaced by 1.0E-10 in pulseCurrent,
// which later readers (the pattern) see.
template <typename Real>
void reportCurrents(BasicModelState<Real>& model, Dialogue& dialogue);

// Runs instead of the currents when invertMatrix has found the loaded matrix
// singular: a blank line and a notice, first on the console, then in OUTPUT.
// Reads nothing of the model.
void reportSingularMatrix(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
