#include "app/passes.h"

#include "farfield/output_options.h"
#include "geometry/geometry_report.h"
#include "geometry/segmentation.h"
#include "geometry/wire_input.h"
#include "matrix/assembly.h"
#include "setup/excitation.h"
#include "setup/loads.h"
#include "setup/program_control.h"
#include "setup/time_stamps.h"
#include "solution/linear_solver.h"
#include "solution/source_report.h"
#include "solution/source_values.h"

namespace zantrix {

void runGeometryStage(ModelState& model, Dialogue& dialogue) {
    for (;;) {
        readGeometry(model, dialogue);
        reportGeometry(model, dialogue);
        completePulseTable(model);
        dialogue.console.records(ListWrite().records());
        dialogue.console.prompt(" Change geometry (Y/N)? ");
        if (dialogue.answers.readA1("Change geometry (Y/N)?") != 'Y') return;
    }
}

void askPassInput(ModelState& model, Dialogue& dialogue, PassEntry entry) {
    if (entry == PassEntry::ProgramControl) runProgramControl(model, dialogue);
    askProblemKind(model, dialogue);
    askOutputOptions(model, dialogue);  // the ranges too, on a pass that rebuilds
    if (model.matrixSolved == 0) readLoads(model, dialogue);
}

bool solveMatrix(ModelState& model, Dialogue& dialogue) {
    stampStart(model, dialogue);
    assembleMatrix(model);
    model.matrixSolved = 1;
    addLoads(model);
    if (invertMatrix(model)) return true;
    model.matrixSolved = 0;
    reportSingularMatrix(model, dialogue);
    return false;
}

void solveCurrents(ModelState& model) {
    computeCurrents(model);
    computeInputPower(model);
}

void settlePrintedCurrents(ModelState& model) {
    if (model.currentPrintoutAnswer != 'N') replaceZeroRealParts(model);
}

std::vector<std::string> runErrorReport(const RunError& error) {
    if (error.kind == RunError::Kind::EndOfInput) {
        return {"? Error: End of input in file USER before the dialogue was finished",
                "  Waiting for the answer to: " + error.request};
    }
    return {"? Error: Data format error in file USER",
            "  Error Code" + formatI(error.errorNumber, 5) + ", Status " + " 000E",
            "  Reading the answer to: " + error.request + " (input line " +
                std::to_string(error.line) + ")"};
}

}  // namespace zantrix
