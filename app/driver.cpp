#include "app/driver.h"

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

#include "farfield/output_options.h"
#include "farfield/pattern.h"
#include "setup/time_stamps.h"
#include "solution/source_report.h"

namespace zantrix {

namespace {

bool askChange(Dialogue& dialogue, const char* promptRecord, const char* request) {
    dialogue.console.prompt(promptRecord);
    return dialogue.answers.readA1(request) == 'Y';
}

// One analysis pass from the given entry point.
void runPass(ModelState& model, Dialogue& dialogue, PassEntry entry) {
    if (entry == PassEntry::PatternRanges) {
        askPatternRanges(model, dialogue);
        writePattern(model, dialogue);  // a pass entered at R always writes the pattern
        return;
    }
    askPassInput(model, dialogue, entry);
    if (model.matrixSolved == 0 && !solveMatrix(model, dialogue)) return;
    solveCurrents(model);
    reportSourceData(model, dialogue);
    reportCurrents(model, dialogue);
    settlePrintedCurrents(model);
    if (model.patternAnswer != 'N') writePattern(model, dialogue);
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
        PassEntry entry = PassEntry::ProgramControl;
        while (entry != PassEntry::EndOfRun) {
            runPass(*model, dialogue, entry);
            entry = finishPass(*model, dialogue);
        }
    } catch (const RunError& error) {
        report.flush();
        file.close();
        for (const std::string& line : runErrorReport(error)) console.plainLine(line);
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
