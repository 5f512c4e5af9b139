/*
 * Carries an analysis pass through its questions, matrix, currents, checks and report, on two
 * models held side by side: the one the dialogue fills and the double-precision one in
 * ArithmeticState. The run's arithmetic picks which of them is reported, and the templates at the
 * top do the same work on either. solveMatrix must come before solveCurrents, and that before
 * reportSolution. matrixSolved and preciseSolved carry the outcome of the matrix step forward to
 * the later steps and passes.
 */
#include "app/passes.h"

#include <type_traits>

#include "app/engine.h"
#include "app/precise_model.h"
#include "app/pulse_places.h"
#include "core/machine.h"
#include "core/thread_team.h"
#include "core/warning_codes.h"
#include "farfield/output_options.h"
#include "farfield/pattern.h"
#include "geometry/geometry_report.h"
#include "geometry/segmentation.h"
#include "geometry/wire_input.h"
#include "matrix/assembly.h"
#include "setup/excitation.h"
#include "setup/loads.h"
#include "setup/networks.h"
#include "setup/program_control.h"
#include "setup/time_stamps.h"
#include "setup/wire_conductivity.h"
#include "solution/linear_solver.h"
#include "solution/source_report.h"
#include "solution/source_values.h"

namespace zantrix {

namespace {

// Loads and networks are entered before prepareSolution, so the inverse already holds them and a
// pass that keeps the inverse keeps its loads too. matrixSolved is 1 while those steps run and
// falls back to 0 only when prepareSolution reports failure.
template <typename Real>
bool assembleAndInvert(BasicModelState<Real>& model) {
    assembleMatrix(model);
    addWireConductivity(model);
    model.matrixSolved = 1;
    addLoads(model);
    relateNetworks(model);
    if (prepareSolution(model)) return true;
    model.matrixSolved = 0;
    return false;
}

// Needs the inverse left by assembleAndInvert. Both results must be in place before checkSolution,
// whose range check reads the currents and inputPower.
template <typename Real>
void solveCurrentsOf(BasicModelState<Real>& model) {
    computeCurrents(model);
    computeInputPower(model);
}

template <typename Real>
void settlePrintedCurrentsOf(BasicModelState<Real>& model) {
    if (model.currentPrintoutAnswer != 'N') replaceZeroRealParts(model);
}

// The order matters: the table is written from the currents as solved, then the zero real parts
// are replaced, and the pattern is computed from the currents as they then stand. The finding is
// passed in ready made because the check has to see the currents before that replacement. The
// constexpr branches exist for the double model alone.
template <typename Real>
void reportSolutionOf(BasicModelState<Real>& model, const HealthFinding& finding,
                      Dialogue& dialogue) {
    reportSourceData(model, dialogue);
    if constexpr (std::is_same_v<Real, double>) reportSourcePlaces(model, dialogue.report);
    if constexpr (std::is_same_v<Real, double>) writeEfficiency(model, dialogue);
    for (const std::string& message : finding.warnings) warn(dialogue, finding.code, message);
    reportCurrents(model, dialogue);
    if constexpr (std::is_same_v<Real, double>) reportPulsePlaces(model, dialogue.report);
    settlePrintedCurrentsOf(model);
    if (model.patternAnswer != 'N') writePattern(model, dialogue);
}

}  // namespace

void applyPreciseCapacity(ModelState& model, int threads, double memoryBytes) {
    // A request of 0 or less falls back to the memory available. The test below is written as
    // !(memory > 0) so that it catches a NaN as well as zero and negative values.
    double memory = memoryBytes > 0 ? memoryBytes : availableMemoryBytes();
    // A machine that does not say how much it has is taken to have a matrix
    // of the largest pulse numbers' worth.
    if (!(memory > 0)) memory = preciseMatrixBytes(32767);
    model.capacity = memoryCapacities(memory);
    model.threadCount = threadCountFor(threads);
}

// Each round reads the whole geometry again. The pulse table is completed before the threads are
// prepared, because their number depends on pulseCount, and the threads are prepared before the
// question so that they can start while the user answers.
void runGeometryStage(ModelState& model, Dialogue& dialogue) {
    for (;;) {
        readGeometry(model, dialogue);
        reportGeometry(model, dialogue);
        completePulseTable(model);
        // The precise arithmetic's threads, started while the dialogue goes on.
        prepareThreads(fillThreadsToStart(model.pulseCount, model.threadCount));
        dialogue.console.records(ListWrite().records());
        dialogue.console.prompt(" Change geometry (Y/N)? ");
        if (askYesNo(dialogue, "Change geometry (Y/N)?", 'Y') != 'Y') return;
    }
}

void askPassInput(ModelState& model, Dialogue& dialogue, PassEntry entry) {
    if (entry == PassEntry::ProgramControl) runProgramControl(model, dialogue);
    askProblemKind(model, dialogue);
    askOutputOptions(model, dialogue);  // the ranges too, on a pass that rebuilds
    // Loads are part of the stored inverse, so they are asked for only when the matrix is to be
    // built again. The flag is read after the other questions, so the value they leave in it
    // decides.
    if (model.matrixSolved == 0) readLoads(model, dialogue);
}

// In the precise arithmetic the dialogue's own model is never assembled and only receives the
// outcome. In the default arithmetic both models are solved, but the return value and the notice
// follow the dialogue's model alone.
bool solveMatrix(ModelState& model, ArithmeticState& state, Dialogue& dialogue) {
    stampStart(model, dialogue);
    PreciseModelState& precise = *state.precise;
    bool solved = false;
    if (state.arithmetic == Arithmetic::Precise) {
        // The engine on the model of the answers. The dialogue has taken
        // only what the engine takes, to a rounding at the edge of a rule
        // (a radius as long as its wire), where the typed values widened
        // are solved as the engine would solve them.
        const MatrixStep step = solveModelMatrix(modelOfDialogue(model), 0, precise);
        // Here ok tells whether the engine took the model, and singular how its matrix came out. A
        // singular matrix is therefore a final answer, while a model not taken is built and
        // inverted by the direct route below.
        if (step.ok) {
            state.preciseSolved = !step.singular;
        } else {
            makePreciseStructure(model, precise);
            state.preciseSolved = assembleAndInvert(precise);
        }
        // The dialogue's model mirrors the result because askPassInput looks at its matrixSolved
        // to decide whether to ask for loads.
        model.matrixSolved = state.preciseSolved ? 1 : 0;
        solved = state.preciseSolved;
    } else {
        // The shadow: the typed values widened.
        makePreciseStructure(model, precise);
        // A shadow without an inverse does not fail the pass: preciseSolved stays false, and
        // solveCurrents and checkSolution then leave the shadow out.
        state.preciseSolved = assembleAndInvert(precise);
        solved = assembleAndInvert(model);
    }
    if (!solved) reportSingularMatrix(model, dialogue);
    return solved;
}

void solveCurrents(ModelState& model, ArithmeticState& state) {
    PreciseModelState& precise = *state.precise;
    if (state.arithmetic == Arithmetic::Precise) {
        // When exciteModel declines, the excitation is copied from the dialogue's model and solved
        // on the inverse that solveMatrix left in precise.
        if (!exciteModel(modelOfDialogue(model), precise)) {
            makePreciseExcitation(model, precise);
            solveCurrentsOf(precise);
        }
        // The report names a source by its magnitude and phase as typed,
        // and takes the output options as answered.
        for (int s = 1; s <= precise.sourceCount && model.problemKind != 'S'; ++s) {
            precise.sourceMagnitude(s) = model.sourceMagnitude(s);
            precise.sourcePhase(s) = model.sourcePhase(s);
        }
        // The copy is made on both routes above, so the report finds the current answers however
        // the currents were obtained.
        makePreciseOutputOptions(model, precise);
        return;
    }
    solveCurrentsOf(model);
    // The shadow gets the excitation of this pass each time, since a new excitation may be solved
    // on an inverse kept from an earlier pass.
    if (state.preciseSolved) {
        makePreciseExcitation(model, precise);
        solveCurrentsOf(precise);
    }
}

HealthFinding checkSolution(const ModelState& model, const ArithmeticState& state) {
    HealthFinding finding;
    finding.warnings = state.arithmetic == Arithmetic::Precise ? rangeWarnings(*state.precise)
                                                               : rangeWarnings(model);
    // Range comes first and ends the check. A NaN makes every comparison such as |Z - Zp| > 1
    // false, so a difference test alone could let it through as agreement.
    if (!finding.warnings.empty()) {
        finding.code = warning_code::kRange;
        finding.checked = true;
        finding.sound = false;
        return finding;
    }
    // Without this comparison the finding keeps checked false and sound true, which means that
    // nothing was compared, not that the solution was confirmed.
    if (state.arithmetic == Arithmetic::Default && state.preciseSolved)
        finding = judgeHealth(model, *state.precise);
    return finding;
}

// This settles the currents apart from a report. reportSolution does the same step itself, between
// the current table and the pattern.
void settlePrintedCurrents(ModelState& model, ArithmeticState& state) {
    if (state.arithmetic == Arithmetic::Precise) {
        settlePrintedCurrentsOf(*state.precise);
    } else {
        settlePrintedCurrentsOf(model);
    }
}

void reportSolution(ModelState& model, ArithmeticState& state, Dialogue& dialogue) {
    // Taken before any reporting, while the currents are still as solved.
    const HealthFinding finding = checkSolution(model, state);
    if (state.arithmetic == Arithmetic::Precise) {
        reportSolutionOf(*state.precise, finding, dialogue);
    } else {
        reportSolutionOf(model, finding, dialogue);
    }
}

void reportPattern(ModelState& model, ArithmeticState& state, Dialogue& dialogue) {
    if (state.arithmetic == Arithmetic::Precise) {
        // The ranges were answered into the dialogue's model after solveCurrents last copied them,
        // so without this copy the precise model would write its pattern over the old ranges.
        makePreciseOutputOptions(model, *state.precise);
        writePattern(*state.precise, dialogue);
        return;
    }
    writePattern(model, dialogue);
}

// An end of input gives two lines naming the question left open. A data error gives three, and a
// fourth when the error carries a cause.
std::vector<std::string> runErrorReport(const RunError& error) {
    if (error.kind == RunError::Kind::EndOfInput) {
        return {"? Error: End of input in file USER before the dialogue was finished",
                "  Waiting for the answer to: " + error.request};
    }
    std::vector<std::string> lines{
        "? Error: Data format error in file USER",
        "  Error Code" + formatI(error.errorNumber, 5) + ", Status " + " 000E",
        "  Reading the answer to: " + error.request + " (input line " + std::to_string(error.line) +
            ")"};
    if (!error.cause.empty()) lines.push_back("  " + error.cause);
    return lines;
}

}  // namespace zantrix
