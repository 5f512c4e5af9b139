#pragma once
// Lumped loads R + jX on chosen pulses, read and stored in the scale of the
// stored impedance matrix.

#include "core/arithmetic.h"
#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Runs on every pass that rebuilds the matrix. Reads loadCount and every
// load, echoing the typed values to OUTPUT; stores loadPulse and loadValue =
// (X' / matrixScale, -(R' / matrixScale)), where R' and X' are the typed
// values multiplied by environment on a ground pulse. Refused on the console
// and asked again, with nothing written to OUTPUT: more than 72 loads, any
// load on a structure without pulses, and a load pulse outside 1..pulseCount
// (that load's line is asked again). A count below 1 means no loads. Reads
// pulseWire, pulseCount, environment and matrixScale.
void readLoads(ModelState& model, Dialogue& dialogue);

// The records of the loads in OUTPUT as readLoads writes them: the number
// of loads after a blank record, and load number `load`'s line with its
// pulse and the values as typed.
void echoLoadCount(Report& report, int16_t count);
void echoLoad(Report& report, int load, int16_t pulse, float resistance, float reactance);

// A load of resistance R' and reactance X' ohms in the scale of the stored
// matrix: (X' / matrixScale, -(R' / matrixScale)), in either arithmetic.
template <typename Real>
BasicComplex<Real> loadInMatrixScale(BasicComplex<Real> ohms, Real matrixScale) {
    using W = Wide<Real>;
    return BasicComplex<Real>{S(W(ohms.im) / W(matrixScale)), S(-(W(ohms.re) / W(matrixScale)))};
}

}  // namespace zantrix
