#pragma once
// The numeric part of an analysis pass in the arithmetic of the run: the
// solution of the loaded system, its report and the pattern. In the default
// arithmetic every solution is followed by its health check against the
// shadow in double precision (app/health.h); in the precise arithmetic the
// double-precision model is the one solved and reported.

#include <memory>

#include "core/arithmetic.h"
#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// What a run keeps besides the model the dialogue fills: its arithmetic and
// the double-precision model (the shadow, or the precise run's own), with
// whether that model holds a loaded inverse.
struct ArithmeticState {
    explicit ArithmeticState(Arithmetic a)
        : arithmetic(a), precise(std::make_unique<PreciseModelState>()) {}
    Arithmetic arithmetic;
    std::unique_ptr<PreciseModelState> precise;
    bool preciseSolved = false;
};

// Runs where the pass rebuilds the matrix, after the loads are read:
// assembles, loads and inverts the matrix of the run's arithmetic (the
// default model's, or in the precise run the double one's) and, in the
// default arithmetic, the shadow's. Sets model.matrixSolved to 1, or leaves
// it 0 and returns false when the run's matrix is singular.
bool solveStructure(ModelState& model, ArithmeticState& state);

// The currents of the stored inverse and the excitation, the Source Data
// blocks, the warnings of the checks, the current table and, unless the
// pattern answer is "N", the pattern.
void reportSolution(ModelState& model, ArithmeticState& state, Dialogue& dialogue);

// The pattern of the stored currents, in the run's arithmetic (a pass
// entered at the pattern ranges).
void reportPattern(ModelState& model, ArithmeticState& state, Dialogue& dialogue);

}  // namespace zantrix
