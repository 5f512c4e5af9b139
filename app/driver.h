#pragma once
// The main line of a run: start-up, the geometry stage, analysis passes
// entered at program control (P), excitation (X) or pattern ranges (R), the
// end-of-pass dialogue, and the end of the run.

#include <iosfwd>
#include <string>

#include "app/passes.h"
#include "core/arithmetic.h"
#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Exit status of a run that ended with the run-time error report (an answer
// that could not be read, or the end of the input before the dialogue).
constexpr int kRunErrorStatus = 2;
// Exit status when OUTPUT cannot be created.
constexpr int kReportFileStatus = 3;
// Exit status when a write to OUTPUT fails.
constexpr int kReportWriteStatus = 4;
// Exit status when the console can no longer be written (a closed pipe).
constexpr int kConsoleLostStatus = 5;

struct RunSettings {
    std::istream& answers;
    std::ostream& console;
    // True when the answers come from a terminal, which echoes the line end
    // of every typed answer.
    bool answersEchoLineEnd = false;
    // True when the answers come from a regular file, which nobody answers
    // a prompt into, and the console is a file or a device that is not a
    // terminal: the prompts then wait in the console's buffer (Console's
    // promptsWait).
    bool promptsWait = false;
    std::string reportPath = "OUTPUT";
    Clock clock = systemLocalTime;
    // The arithmetic of the method (option --precise).
    Arithmetic arithmetic = Arithmetic::Default;
    // True when the answers come from a file or a pipe: the first refused
    // answer ends the run with the refusal as its message (status
    // kRunErrorStatus), since the answers after it were written for the
    // questions that follow, not for the one asked again.
    bool refusalEndsRun = false;
    // True when the console is a terminal: each analysis is followed by a
    // short summary of its results on the console (app/result_summary.h).
    bool consoleSummary = false;
    // The precise arithmetic's threads (0: every processor) and the memory
    // its matrix may take, in bytes (0: the memory available).
    int threads = 0;
    double memoryBytes = 0;
    // True in the program itself: SIGINT, SIGTERM and SIGHUP then save the
    // records formed so far before they end the process (ReportSignalGuard).
    bool saveReportOnSignals = false;
};

// Runs the whole program and returns its exit status: 0 after "Stop -
// Program terminated.", kRunErrorStatus after the error report or a refusal
// that ends the run (refusalEndsRun),
// kReportFileStatus when OUTPUT cannot be created, kReportWriteStatus when a
// write to it fails, kConsoleLostStatus when the console can no longer be
// written. OUTPUT holds every whole record formed, whatever the status.
int runProgram(const RunSettings& settings);

// The program's banner, the first record of the console and of OUTPUT.
void writeBanner(Dialogue& dialogue);

// The end time of a pass (timeText from the clock), in OUTPUT after a blank
// record and on the console before one.
void reportEndTime(ModelState& model, Dialogue& dialogue);

// The end of a pass: the end time, then "Change Pattern", "Change
// Excitation" and "Change Control" in turn until one is answered "Y". After
// a singular matrix (matrixSolved left at 0) only "Change Control" is offered,
// since the other two would reuse an inverse that does not exist.
PassEntry finishPass(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
