#pragma once
// The model of the precise arithmetic, made from the model the dialogue
// fills. The dialogue reads every answer into the default model (the typed
// values are single-precision numbers there, as the report echoes them);
// the precise model takes those values, widened, and derives everything else
// again in double precision with the same steps: the constants, the points
// of every wire segmented from its typed ends, the wave quantities, the
// loads and the excitation.

#include "core/model_state.h"

namespace zantrix {

// The structure, the control data and the loads of `typed` (which holds a
// completed pulse table) in `precise`: start-up constants, wires, points and
// pulses, frequency and environment with the derived wave quantities, and
// the loads in the scale of the stored matrix. Sets matrixSolved to 0; the
// matrix itself is left for the assembly.
void makePreciseStructure(const ModelState& typed, PreciseModelState& precise);

// The excitation of `typed` in `precise`: the problem kind, the voltage
// sources from their typed magnitudes and phases or the plane-wave
// right-hand side from its typed angles.
void makePreciseExcitation(const ModelState& typed, PreciseModelState& precise);

// The output options of `typed` in `precise`: the current printout and
// pattern answers and the pattern ranges.
void makePreciseOutputOptions(const ModelState& typed, PreciseModelState& precise);

}  // namespace zantrix
