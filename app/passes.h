#pragma once
// The steps of a run that the program and the analysis interface share: the
// geometry stage, the questions of a pass, the solution of its matrix and
// currents, and the text of the run-time error report.

#include <string>
#include <vector>

#include "core/answers.h"
#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Where the next analysis pass starts, or that the run is over.
enum class PassEntry { ProgramControl, Excitation, PatternRanges, EndOfRun };

// The wire dialogue, the geometry table and the completion of the pulse
// table, again from the start while "Change geometry (Y/N)?" is answered "Y".
void runGeometryStage(ModelState& model, Dialogue& dialogue);

// The questions of a pass entered at program control or at the excitation:
// program control (entry ProgramControl only), the problem kind with its
// excitation, the output options, and on a pass that rebuilds the matrix
// (matrixSolved 0) the loads.
void askPassInput(ModelState& model, Dialogue& dialogue, PassEntry entry);

// The matrix of a pass that rebuilds it: the start stamp, the assembly, the
// loads and the inversion; sets matrixSolved to 1. When the loaded matrix is
// singular it sets matrixSolved back to 0, writes the notice and returns
// false.
bool solveMatrix(ModelState& model, Dialogue& dialogue);

// The currents of the excitation on the stored inverse, and the input power.
void solveCurrents(ModelState& model);

// On a pass that prints the current table (currentPrintoutAnswer not "N"),
// the zero real parts of the currents are replaced once the table is
// written: replaceZeroRealParts under that condition.
void settlePrintedCurrents(ModelState& model);

// The lines of the run-time error report for an answer that could not be
// read or the end of the input.
std::vector<std::string> runErrorReport(const RunError& error);

}  // namespace zantrix
