#include "app/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/process_setup.h"
#include "app/result_summary.h"
#include "farfield/output_options.h"
#include "setup/time_stamps.h"
#include "solution/source_report.h"

namespace zantrix {

namespace {

bool askChange(Dialogue& dialogue, const char* promptRecord, const char* request) {
    dialogue.console.prompt(promptRecord);
    return askYesNo(dialogue, request, 'Y') == 'Y';
}

// The summary of a solved pass on the console, in the run's arithmetic.
void showSummary(const ModelState& model, const ArithmeticState& state, Dialogue& dialogue,
                 bool withPattern) {
    const std::vector<std::string> lines = state.arithmetic == Arithmetic::Precise
                                               ? resultSummary(*state.precise, withPattern)
                                               : resultSummary(model, withPattern);
    for (const std::string& line : lines) dialogue.console.plainLine(line);
}

// One analysis pass from the given entry point, with its summary on the
// console when `summary` is set.
void runPass(ModelState& model, Dialogue& dialogue, PassEntry entry, ArithmeticState& state,
             bool summary) {
    if (entry == PassEntry::PatternRanges) {
        askPatternRanges(model, dialogue);
        reportPattern(model, state, dialogue);  // a pass entered at R always writes the pattern
        if (summary) showSummary(model, state, dialogue, true);
        return;
    }
    askPassInput(model, dialogue, entry);
    if (model.matrixSolved == 0 && !solveMatrix(model, state, dialogue)) return;
    solveCurrents(model, state);
    reportSolution(model, state, dialogue);
    if (summary) showSummary(model, state, dialogue, model.patternAnswer != 'N');
}

// Opens the report file for a new report, as a file cut to nothing. An old
// report that is a plain file of one name owned by this user, with no
// extended attributes (an access list, a security label), is removed and
// created again, with its permissions and group, instead of being cut: on
// this machine's filesystem a file cut to nothing and written again is sent
// to the disk when it is closed (0.2 ms of a run), which a new file is not.
// Any other file (a link, a file of several names, of another owner or with
// attributes) is cut in place, as it always was, and so keeps what it is and
// where it points.
int openReportFile(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_CLOEXEC;
    struct stat old {};
    if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1 &&
        old.st_uid == geteuid() && llistxattr(path.c_str(), nullptr, 0) == 0 &&
        unlink(path.c_str()) == 0) {
        const int fd = open(path.c_str(), kFlags | O_EXCL, 0666);
        if (fd >= 0) {
            struct stat made {};
            if (fstat(fd, &made) == 0) {
                if (made.st_gid != old.st_gid)
                    (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
                if ((made.st_mode & 07777) != (old.st_mode & 07777))
                    (void)!fchmod(fd, old.st_mode & 07777);
            }
            return fd;
        }
    }
    return open(path.c_str(), kFlags | O_TRUNC, 0666);
}

std::string systemReason(int error) {
    // An error of 0 means the system gave no cause, and strerror(0) would describe success.
    return error == 0 ? std::string("the stream refused the write") : std::strerror(error);
}

// The last words of a run that failed on its files, shown if the console
// still takes them.
void sayLast(Console& console, const std::string& text) {
    try {
        console.plainLine(text);
        console.flush();
    } catch (const ConsoleLost&) {
    }
}

// The dialogue from the banner to the end of the run; returns 0 after "Stop"
// or kRunErrorStatus after the error report. The report is flushed before
// the last words on the console.
int runDialogue(ModelState& model, Dialogue& dialogue, const RunSettings& settings) {
    Console& console = dialogue.console;
    const WideIntegerFields wide(settings.arithmetic == Arithmetic::Precise);
    writeBanner(dialogue);
    dialogue.pointsInSinglePrecision = settings.arithmetic == Arithmetic::Default;
    try {
        runGeometryStage(model, dialogue);
        ArithmeticState state(settings.arithmetic);
        PassEntry entry = PassEntry::ProgramControl;
        while (entry != PassEntry::EndOfRun) {
            runPass(model, dialogue, entry, state, settings.consoleSummary);
            entry = finishPass(model, dialogue);
        }
    } catch (const RunError& error) {
        dialogue.report.flush();
        for (const std::string& line : runErrorReport(error)) console.plainLine(line);
        console.flush();
        return kRunErrorStatus;
    } catch (const Refusal& refusal) {
        dialogue.report.flush();
        console.plainLine("  Refused: " + refusal.message);
        console.plainLine("? Error: Refused answer in file USER (input line " +
                          std::to_string(dialogue.answers.linesRead()) + "): " + refusal.message);
        console.plainLine(
            "  The run ends here: the answers after it were written for the "
            "questions that follow, not for this one again.");
        console.flush();
        return kRunErrorStatus;
    }
    dialogue.report.flush();
    console.plainLine("Stop - Program terminated.");
    console.flush();
    return 0;
}

}  // namespace

void writeBanner(Dialogue& dialogue) {
    both(dialogue.console, dialogue.report, Fmt().x(33).t("*** ZANTRIX ***").str());
}

void reportEndTime(ModelState& model, Dialogue& dialogue) {
    model.timeText = systemTimeText(dialogue.clock);
    dialogue.report.record(listBlankRecord());
    const std::string endTime =
        Fmt(" End Time = ").t(std::string(model.timeText.begin(), model.timeText.end())).str();
    dialogue.report.record(endTime);
    dialogue.console.record(endTime);
    dialogue.console.record(listBlankRecord());
}

PassEntry finishPass(ModelState& model, Dialogue& dialogue) {
    reportEndTime(model, dialogue);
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
    if (settings.arithmetic == Arithmetic::Precise)
        applyPreciseCapacity(*model, settings.threads, settings.memoryBytes);

    Console console(settings.console, settings.answersEchoLineEnd, settings.promptsWait);
    const int fd = openReportFile(settings.reportPath);
    if (fd < 0) {
        const int error = errno;
        sayLast(console, "? Error: cannot create the report file " + settings.reportPath + ": " +
                             systemReason(error));
        return kReportFileStatus;
    }
    int status = 0;
    {
        Report report(fd, settings.reportPath);
        std::optional<ReportSignalGuard> guard;
        if (settings.saveReportOnSignals) guard.emplace(report);
        AnswerReader answers(settings.answers, console, &report);
        Dialogue dialogue{console, report, answers, settings.clock};
        dialogue.refusalEndsDialogue = settings.refusalEndsRun;
        try {
            try {
                status = runDialogue(*model, dialogue, settings);
            } catch (const ConsoleLost&) {
                report.flush();
                status = kConsoleLostStatus;
            }
        } catch (const ReportWriteError& error) {
            status = kReportWriteStatus;
            sayLast(console, "? Error: cannot write the report file " + error.path + ": " +
                                 systemReason(error.systemError));
        }
    }
    if (close(fd) != 0 && status != kReportWriteStatus) {
        const int error = errno;
        status = kReportWriteStatus;
        sayLast(console, "? Error: cannot write the report file " + settings.reportPath + ": " +
                             systemReason(error));
    }
    return status;
}

}  // namespace zantrix
