#pragma once
// Lumped loads R + jX on chosen pulses, read and stored in the scale of the
// stored impedance matrix.

#include <string>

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
// Over a real ground (3) a ground pulse's load is scaled by 2, as over a
// perfect one. In the precise arithmetic askWireConductivity follows.
void readLoads(ModelState& model, Dialogue& dialogue);

// The refusal of a number of loads (empty when taken), and load k (1-based)
// taken as readLoads takes its line: its pulse and its value in the matrix's
// scale, scaled on a ground pulse. Returns the values it holds (the typed
// ones, scaled on a ground pulse).
std::string loadCountFault(const ModelState& model, int count);
LoadSpec takeLoad(ModelState& model, int k, const LoadSpec& load);

// The question after the loads, in the precise arithmetic: " Wire
// conductivity (S/m; empty: perfect conductor)? ", one value for every wire,
// stored in wireConductivity (0: a perfect conductor) and echoed in OUTPUT
// when finite. A negative value is refused and asked again. An answer that
// begins with a letter (the "Change Pattern" answer of an answer file
// written without this question) or the end of the answers is left for the
// next question: the wires are then perfect conductors.
void askWireConductivity(ModelState& model, Dialogue& dialogue);
// Its record in OUTPUT: " Wire conductivity = 5.8E+07 S/m on every wire",
// or a line for each wire of finite conductivity when they differ; nothing
// for perfect conductors.
void echoWireConductivity(Report& report, const ModelState& model);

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
