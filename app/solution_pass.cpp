/*
 * Solves the loaded system and writes its report in the arithmetic of the run. solveStructure
 * leaves an inverse in the model or models it could solve, and reportSolution computes the
 * currents from it, so it may run again with a new excitation without another inversion. The
 * double-precision model is the result in a precise run and otherwise a reference, used only when
 * preciseSolved is true.
 */
#include "app/solution_pass.h"

#include <string>

#include "app/health.h"
#include "app/precise_model.h"
#include "farfield/pattern.h"
#include "matrix/assembly.h"
#include "solution/linear_solver.h"
#include "solution/source_report.h"

namespace zantrix {

namespace {

template <typename Real>
bool assembleAndInvert(BasicModelState<Real>& model) {
    assembleMatrix(model);
    model.matrixSolved = 1;
    addLoads(model);
    if (invertMatrix(model)) return true;
    // Withdraws the mark set before the loads were added, since a singular matrix leaves no
    // inverse to reuse.
    model.matrixSolved = 0;
    return false;
}

void warnAll(Dialogue& dialogue, const std::vector<std::string>& warnings) {
    for (const std::string& message : warnings) warn(dialogue, message);
}

}  // namespace

bool solveStructure(ModelState& model, ArithmeticState& state) {
    PreciseModelState& precise = *state.precise;
    makePreciseStructure(model, precise);
    // In the default arithmetic this result does not decide the return value; a singular shadow
    // only suppresses the comparison in reportSolution.
    state.preciseSolved = assembleAndInvert(precise);
    if (state.arithmetic == Arithmetic::Precise) {
        model.matrixSolved = state.preciseSolved ? 1 : 0;
        return state.preciseSolved;
    }
    return assembleAndInvert(model);
}

void reportSolution(ModelState& model, ArithmeticState& state, Dialogue& dialogue) {
    PreciseModelState& precise = *state.precise;
    if (state.arithmetic == Arithmetic::Precise) {
        // Excitation and output options are copied before the currents are computed, because the
        // precise model keeps those of the previous pass until then.
        makePreciseExcitation(model, precise);
        makePreciseOutputOptions(model, precise);
        computeCurrents(precise);
        reportSourceData(precise, dialogue);
        warnAll(dialogue, rangeWarnings(precise));
        reportCurrents(precise, dialogue);
        if (precise.patternAnswer != 'N') writePattern(precise, dialogue);
        return;
    }
    computeCurrents(model);
    reportSourceData(model, dialogue);
    const std::vector<std::string> outOfRange = rangeWarnings(model);
    warnAll(dialogue, outOfRange);
    // The shadow's currents are computed only when they will be compared: it needs an inverse, and
    // results already out of range have had their warnings.
    if (state.preciseSolved && outOfRange.empty()) {
        makePreciseExcitation(model, precise);
        computeCurrents(precise);
        // The health warnings are written here so that they stand ahead of the current table, like
        // the range warnings.
        warnAll(dialogue, judgeHealth(model, precise).warnings);
    }
    reportCurrents(model, dialogue);
    if (model.patternAnswer != 'N') writePattern(model, dialogue);
}

void reportPattern(ModelState& model, ArithmeticState& state, Dialogue& dialogue) {
    if (state.arithmetic == Arithmetic::Precise) {
        // Only the output options are refreshed; the pattern comes from the currents of the last
        // solution.
        makePreciseOutputOptions(model, *state.precise);
        writePattern(*state.precise, dialogue);
        return;
    }
    writePattern(model, dialogue);
}

}  // namespace zantrix
