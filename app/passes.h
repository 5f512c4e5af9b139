#pragma once
// The steps of a run that the program and the analysis interface share: the
// geometry stage, the questions of a pass, the solution of its matrix and
// currents in the arithmetic of the run with the checks of that solution,
// and the text of the run-time error report.
//
// The dialogue always fills the default model. In the default arithmetic
// every solution is followed by its health check against the shadow in
// double precision (app/health.h); in the precise arithmetic the
// double-precision model made from the dialogue's (app/precise_model.h) is
// the one solved and reported.

#include <memory>
#include <string>
#include <vector>

#include "app/health.h"
#include "core/answers.h"
#include "core/arithmetic.h"
#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Where the next analysis pass starts, or that the run is over.
enum class PassEntry { ProgramControl, Excitation, PatternRanges, EndOfRun };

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

// The precise arithmetic's room on the dialogue's model: no written
// capacity, a matrix within memoryBytes (0: the memory available now) and
// `threads` threads for the fill and the factorisation (0: every processor).
void applyPreciseCapacity(ModelState& model, int threads, double memoryBytes);

// The wire dialogue, the geometry table and the completion of the pulse
// table, again from the start while "Change geometry (Y/N)?" is answered "Y".
void runGeometryStage(ModelState& model, Dialogue& dialogue);

// The questions of a pass entered at program control or at the excitation:
// program control (entry ProgramControl only), the problem kind with its
// excitation, the output options, and on a pass that rebuilds the matrix
// (matrixSolved 0) the loads.
void askPassInput(ModelState& model, Dialogue& dialogue, PassEntry entry);

// The matrix of a pass that rebuilds it: the start stamp, then the assembly,
// the loads and the inversion of the run's matrix (the default model's, or
// in the precise run the double one's) and, in the default arithmetic, of
// the shadow's. Sets matrixSolved to 1. When the run's loaded matrix is
// singular it sets matrixSolved back to 0, writes the notice and returns
// false.
bool solveMatrix(ModelState& model, ArithmeticState& state, Dialogue& dialogue);

// The currents of the excitation on the stored inverse, and the input power,
// in the run's arithmetic; in the default arithmetic the shadow's too when
// its matrix has an inverse. The precise run takes the excitation and the
// output options of the dialogue's model first.
void solveCurrents(ModelState& model, ArithmeticState& state);

// The checks of a solution after solveCurrents: the results beyond the
// range of the run's reals and, in the default arithmetic when they are all
// in range and the shadow is solved, the health check against the shadow.
// checked is true when either found the solution unsound or the health
// check compared the two; the warnings are those of both.
HealthFinding checkSolution(const ModelState& model, const ArithmeticState& state);

// On a pass that prints the current table (currentPrintoutAnswer not "N"),
// the zero real parts of the currents are replaced once the table is
// written: replaceZeroRealParts under that condition, on the model of the
// run's arithmetic.
void settlePrintedCurrents(ModelState& model, ArithmeticState& state);

// The report of a solved pass in the run's arithmetic: the Source Data
// blocks, the warnings of checkSolution, the current table, the settling of
// the printed currents and, unless the pattern answer is "N", the pattern.
void reportSolution(ModelState& model, ArithmeticState& state, Dialogue& dialogue);

// The pattern of the stored currents in the run's arithmetic (a pass entered
// at the pattern ranges, after askPatternRanges).
void reportPattern(ModelState& model, ArithmeticState& state, Dialogue& dialogue);

// The lines of the run-time error report for an answer that could not be
// read or the end of the input.
std::vector<std::string> runErrorReport(const RunError& error);

}  // namespace zantrix
