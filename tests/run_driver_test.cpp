// The run driver: start-up, the error report and the end of the input, the
// order of a whole run and its passes.

#include <gtest/gtest.h>

#include "tests/program_runs.h"

namespace zantrix {
namespace {

using testing::ProgramRun;

// The report title starts one column further right than the console title and its records end in
// CR LF, not LF, so the two texts cannot share one constant.
const std::string kBannerConsole = std::string(32, ' ') + "*** ZANTRIX ***\n";
const std::string kBannerReport = std::string(33, ' ') + "*** ZANTRIX ***\r\n";

// The same bad answer goes through both ways of running, which must agree exactly on status,
// console text and report.
TEST(RunErrors, LettersForTheNumberOfWiresGiveTheErrorReport) {
    for (bool child : {false, true}) {
        SCOPED_TRACE(child ? "built program" : "in process");
        ProgramRun run = child ? testing::runBinary("two\n") : testing::runInProcess("two\n");
        EXPECT_EQ(run.status, kRunErrorStatus);
        EXPECT_EQ(run.console, kBannerConsole + " \nNumber of wires ? \n"
                               "? Error: Data format error in file USER\n"
                               "  Error Code 1274, Status  000E\n"
                               "  Reading the answer to: Number of wires ? (input line 1)\n");
        // The run stops at its first question, so the report holds just the title and one record
        // of two blanks.
        EXPECT_EQ(run.report, kBannerReport + "  \r\n");
    }
}

TEST(RunErrors, IntegerOutOfRangeAndUnreadableRealHaveTheirNumbers) {
    // 40000 is numeric but exceeds 32767, the largest signed 16-bit integer, so it gets a
    // different code from the letters above.
    ProgramRun range = testing::runInProcess("40000\n");
    EXPECT_NE(range.console.find("  Error Code 1251, Status  000E\n"), std::string::npos);
    ProgramRun real = testing::runInProcess("1\n4\n0 0 x\n");
    EXPECT_NE(real.console.find("  Error Code 1236, Status  000E\n"), std::string::npos);
    EXPECT_NE(real.console.find("End one coordinates (X,Y,Z) : (input line 3)"), std::string::npos);
    // What was written before the error stays in OUTPUT.
    EXPECT_NE(real.report.find("      Number of Segments: "), std::string::npos);
}

TEST(RunErrors, InputThatEndsEarlyEndsTheRunWithAMessage) {
    // The input stops before the first answer, after one answer and after three.
    for (const char* answers : {"", "1\n", "0\nN\n299.8\n"}) {
        SCOPED_TRACE(answers);
        ProgramRun run = testing::runInProcess(answers);
        EXPECT_EQ(run.status, kRunErrorStatus);
        // The match ends before the question's text, which depends on where the input stopped.
        EXPECT_NE(run.console.find("? Error: End of input in file USER before the dialogue was "
                                   "finished\n  Waiting for the answer to: "),
                  std::string::npos);
        EXPECT_EQ(run.report.compare(0, kBannerReport.size(), kBannerReport), 0);
    }
}

TEST(RunErrors, ReportFileThatCannotBeCreatedIsSaid) {
    // Streams cannot be copied, so the settings refer to these two, which must outlive them.
    std::istringstream in("0\n");
    std::ostringstream console;
    RunSettings settings{in, console};
    // A missing parent folder makes creation fail even for a privileged user, which a read-only
    // file would not.
    settings.reportPath = "/nonexistent-folder/OUTPUT";
    EXPECT_EQ(runProgram(settings), kReportFileStatus);
    EXPECT_NE(console.str().find("cannot create the report file"), std::string::npos);
}

}  // namespace
}  // namespace zantrix
