#include "app/driver.h"

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

#include "app/solution_pass.h"
#include "farfield/output_options.h"
#include "geometry/geometry_report.h"
#include "geometry/wire_input.h"
#include "setup/excitation.h"
#include "setup/loads.h"
#include "setup/program_control.h"
#include "setup/time_stamps.h"
#include "solution/source_report.h"

namespace zantrix {

namespace {

bool askChange(Dialogue& dialogue, const char* promptRecord, const char* request) {
    dialogue.console.prompt(promptRecord);
    return dialogue.answers.readA1(request) == 'Y';
}

void runGeometryStage(ModelState& model, Dialogue& dialogue) {
    for (;;) {
        readGeometry(model, dialogue);
        reportGeometry(model, dialogue);
        dialogue.console.records(ListWrite().records());
        if (!askChange(dialogue, " Change geometry (Y/N)? ", "Change geometry (Y/N)?")) return;
    }
}

// One analysis pass from the given entry point.
void runPass(ModelState& model, Dialogue& dialogue, PassEntry entry, ArithmeticState& state) {
    if (entry == PassEntry::ProgramControl) runProgramControl(model, dialogue);
    if (entry != PassEntry::PatternRanges) {
        askProblemKind(model, dialogue);
        askOutputOptions(model, dialogue);  // the ranges too, on a pass that rebuilds
    } else {
        askPatternRanges(model, dialogue);
        reportPattern(model, state, dialogue);  // a pass entered at R always writes the pattern
        return;
    }
    if (model.matrixSolved == 0) {
        readLoads(model, dialogue);
        stampStart(model, dialogue);
        if (!solveStructure(model, state)) {
            reportSingularMatrix(model, dialogue);
            return;
        }
    }
    reportSolution(model, state, dialogue);
}

void writeErrorReport(Console& console, const RunError& error) {
    if (error.kind == RunError::Kind::EndOfInput) {
        console.plainLine("? Error: End of input in file USER before the dialogue was finished");
        console.plainLine("  Waiting for the answer to: " + error.request);
        return;
    }
    console.plainLine("? Error: Data format error in file USER");
    console.plainLine("  Error Code" + formatI(error.errorNumber, 5) + ", Status " + " 000E");
    console.plainLine("  Reading the answer to: " + error.request + " (input line " +
                      std::to_string(error.line) + ")");
}

}  // namespace

PassEntry finishPass(ModelState& model, Dialogue& dialogue) {
    model.timeText = systemTimeText(dialogue.clock);
    dialogue.report.record(listBlankRecord());
    const std::string endTime =
        Fmt(" End Time = ").t(std::string(model.timeText.begin(), model.timeText.end())).str();
    dialogue.report.record(endTime);
    dialogue.console.record(endTime);
    dialogue.console.record(listBlankRecord());
    if (model.matrixSolved == 1) {
        if (askChange(dialogue, " Change Pattern (Y/N)? ", "Change Pattern (Y/N)?"))
            return PassEntry::PatternRanges;
        if (askChange(dialogue, " Change Excitation (Y/N)? ", "Change Excitation (Y/N)?"))
            return PassEntry::Excitation;
    }
    if (askChange(dialogue, " Change Control (Y/N)? ", "Change Control (Y/N)?"))
        return PassEntry::ProgramControl;
    return PassEntry::EndOfRun;
}

int runProgram(const RunSettings& settings) {
    // The model is large (the 72 x 72 matrix); keep it off the stack.
    auto model = std::make_unique<ModelState>();
    setStartUpConstants(*model);

    Console console(settings.console, settings.answersEchoLineEnd);
    std::ofstream file(settings.reportPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) {
        console.plainLine("? Error: cannot create the report file " + settings.reportPath);
        console.flush();
        return kReportFileStatus;
    }
    Report report(file);
    AnswerReader answers(settings.answers, console);
    Dialogue dialogue{console, report, answers, settings.clock};

    const std::string banner = Fmt().x(33).t("*** ZANTRIX ***").str();
    both(console, report, banner);

    try {
        runGeometryStage(*model, dialogue);
        ArithmeticState state(settings.arithmetic);
        PassEntry entry = PassEntry::ProgramControl;
        while (entry != PassEntry::EndOfRun) {
            runPass(*model, dialogue, entry, state);
            entry = finishPass(*model, dialogue);
        }
    } catch (const RunError& error) {
        report.flush();
        file.close();
        writeErrorReport(console, error);
        console.flush();
        return kRunErrorStatus;
    }
    report.flush();
    file.close();
    console.plainLine("Stop - Program terminated.");
    console.flush();
    return 0;
}

}  // namespace zantrix
