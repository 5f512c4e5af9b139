// The run driver: start-up, the error report and the end of the input, the
// order of a whole run and its passes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/program_runs.h"

namespace zantrix {
namespace {

using testing::countOf;

using testing::ProgramRun;

const std::string kBannerConsole = std::string(32, ' ') + "*** ZANTRIX ***\n";
const std::string kBannerReport = std::string(33, ' ') + "*** ZANTRIX ***\r\n";

TEST(RunErrors, LettersForTheNumberOfWiresGiveTheErrorReport) {
    for (bool child : {false, true}) {
        SCOPED_TRACE(child ? "built program" : "in process");
        ProgramRun run = child ? testing::runBinary("two\n") : testing::runInProcess("two\n");
        EXPECT_EQ(run.status, kRunErrorStatus);
        EXPECT_EQ(run.console, kBannerConsole +
                                   " \nNumber of wires ? \n"
                                   "? Error: Data format error in file USER\n"
                                   "  Error Code 1274, Status  000E\n"
                                   "  Reading the answer to: Number of wires ? (input line 1)\n");
        EXPECT_EQ(run.report, kBannerReport + "  \r\n");
    }
}

TEST(RunErrors, IntegerOutOfRangeAndUnreadableRealHaveTheirNumbers) {
    ProgramRun range = testing::runInProcess("40000\n");
    EXPECT_NE(range.console.find("  Error Code 1251, Status  000E\n"), std::string::npos);
    ProgramRun real = testing::runInProcess("1\n4\n0 0 x\n");
    EXPECT_NE(real.console.find("  Error Code 1236, Status  000E\n"), std::string::npos);
    EXPECT_NE(real.console.find("End one coordinates (X,Y,Z) : (input line 3)"), std::string::npos);
    // What was written before the error stays in OUTPUT.
    EXPECT_NE(real.report.find("      Number of Segments: "), std::string::npos);
}

TEST(RunErrors, InputThatEndsEarlyEndsTheRunWithAMessage) {
    for (const char* answers : {"", "1\n", "0\nN\n299.8\n"}) {
        SCOPED_TRACE(answers);
        ProgramRun run = testing::runInProcess(answers);
        EXPECT_EQ(run.status, kRunErrorStatus);
        EXPECT_NE(run.console.find("? Error: End of input in file USER before the dialogue was "
                                   "finished\n  Waiting for the answer to: "),
                  std::string::npos);
        EXPECT_EQ(run.report.compare(0, kBannerReport.size(), kBannerReport), 0);
    }
}

TEST(RunErrors, ReportFileThatCannotBeCreatedIsSaid) {
    std::istringstream in("0\n");
    std::ostringstream console;
    RunSettings settings{in, console};
    settings.reportPath = "/nonexistent-folder/OUTPUT";
    EXPECT_EQ(runProgram(settings), kReportFileStatus);
    EXPECT_NE(console.str().find("cannot create the report file"), std::string::npos);
}

// An old report in place of the new one: a plain file is replaced whole
// (nothing of a longer old report is left) with its permissions; a second
// name of the file and a link are written through, as a file cut in place
// is, and keep what they are; a file's extended attribute stays.
TEST(RunReportFile, AnOldReportIsReplacedAndLinksAreWrittenThrough) {
    enum class Old { Longer, Private, SecondName, Link, Attribute };
    for (Old old : {Old::Longer, Old::Private, Old::SecondName, Old::Link, Old::Attribute}) {
        SCOPED_TRACE(static_cast<int>(old));
        const std::string folder = testing::makeWorkFolder();
        const std::string path = folder + "/OUTPUT";
        const std::string other = folder + "/kept";
        { std::ofstream(old == Old::Link ? other : path) << std::string(200000, 'x'); }
        if (old == Old::Private) {
            ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        }
        if (old == Old::SecondName) {
            ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        }
        if (old == Old::Link) {
            ASSERT_EQ(symlink(other.c_str(), path.c_str()), 0);
        }
        // (A filesystem without user attributes has nothing to keep.)
        const bool attributed =
            old == Old::Attribute && setxattr(path.c_str(), "user.zantrix", "1", 1, 0) == 0;
        std::istringstream in("0\n");
        std::ostringstream console;
        RunSettings settings{in, console};
        settings.reportPath = path;
        settings.clock = testing::fixedClock();
        EXPECT_EQ(runProgram(settings), kRunErrorStatus);
        const std::string report = testing::readWholeFile(path);
        EXPECT_EQ(report.compare(0, kBannerReport.size(), kBannerReport), 0);
        EXPECT_EQ(report.find('x'), std::string::npos);
        struct stat now {};
        ASSERT_EQ(lstat(path.c_str(), &now), 0);
        EXPECT_EQ(S_ISLNK(now.st_mode), old == Old::Link);
        if (old == Old::Private) {
            EXPECT_EQ(now.st_mode & 0777, 0600u);
        }
        if (old == Old::SecondName || old == Old::Link) {
            EXPECT_EQ(testing::readWholeFile(other), report);
        }
        if (attributed) {
            char value[2] = {};
            EXPECT_EQ(getxattr(path.c_str(), "user.zantrix", value, 1), 1);
            EXPECT_STREQ(value, "1");
        }
        std::remove(path.c_str());
        std::remove(other.c_str());
        rmdir(folder.c_str());
    }
}

}  // namespace
}  // namespace zantrix

namespace zantrix {
namespace {

// The dipole of the examples, analysed once with the given output answers;
// `after` holds the answers of the end-of-pass questions and later passes.
std::string dipoleRun(const std::string& currentAndPattern, const std::string& after) {
    return "1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n0.001\nN\n299.8\n1\nA\n1\n5 1 0\n" +
           currentAndPattern + "0\n" + after;
}

TEST(RunPasses, LowerCaseAnswerToChangeGeometryAcceptsTheGeometryWithAWarning) {
    std::string answers = dipoleRun("Y\nN\n", "N\nN\nN\n");
    const ProgramRun upper = testing::runInProcess(answers);
    answers.replace(answers.find("N\n299.8"), 1, "y");
    const ProgramRun lower = testing::runInProcess(answers);
    EXPECT_EQ(lower.status, 0);
    // The geometry is taken, as an N would take it, with the warning that
    // says so as the one record more.
    const std::string warning =
        " Warning: the answer \"y\" to \"Change geometry (Y/N)?\" is taken as no: only an "
        "upper-case Y means yes here\r\n";
    std::string expected = upper.report;
    expected.insert(expected.find("\r\n \r\n \r\n                     *** Program Control") + 2,
                    warning);
    EXPECT_EQ(lower.report, expected);
    EXPECT_EQ(countOf(lower.report, "Antenna Geometry"), 1u);
}

TEST(RunPasses, ChangeGeometryReadsTheWholeGeometryAgain) {
    const ProgramRun run = testing::runInProcess("1\n4\n0 0 0\n0\n1 0 0\n0\n0.001\nY\n" +
                                                 dipoleRun("Y\nN\n", "N\nN\nN\n").substr(0));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(countOf(run.report, "***** Antenna Geometry *****"), 2u);
    // The second table holds the dipole's nine pulses and nothing of the first wire.
    const size_t second = run.report.rfind("***** Antenna Geometry *****");
    EXPECT_EQ(countOf(run.report.substr(second), "  .0010  "), 9u);
}

TEST(RunPasses, ChangePatternAfterNoPatternWritesOneButChangeExcitationDoesNot) {
    const ProgramRun run = testing::runInProcess(
        dipoleRun("Y\nN\n", "Y\n90 0 1\n0 0 1\nN\nY\nA\n1\n5 1 0\nN\nN\nN\nN\n"));
    EXPECT_EQ(run.status, 0);
    // One pattern, from the "Change Pattern" pass only.
    EXPECT_EQ(countOf(run.report, "*** Antenna Pattern Data ***"), 1u);
    // The "Change Pattern" pass writes neither source data nor a current table:
    // both appear once per pass that forms currents (first and excitation).
    EXPECT_EQ(countOf(run.report, "***Source Data ***"), 2u);
    EXPECT_EQ(countOf(run.report, "*** Current data ***"), 1u);  // "N" on the second
    // The "Change Excitation" pass asks no loads and writes no start stamp or
    // program control section, but it ends with an end time.
    EXPECT_EQ(countOf(run.report, " Start Time = "), 1u);
    EXPECT_EQ(countOf(run.report, "Program Control Data"), 1u);
    EXPECT_EQ(countOf(run.report, " Number of loads:"), 1u);
    EXPECT_EQ(countOf(run.report, " End Time = "), 3u);
    EXPECT_EQ(countOf(run.console, "Number of loads? "), 1u);
    EXPECT_EQ(countOf(run.console, "Radiation pattern (Y/N)? "), 1u);
}

TEST(RunPasses, DecliningEveryChangeEndsTheRun) {
    const ProgramRun run = testing::runInProcess(dipoleRun("N\nN\n", "N\nN\nN\n"));
    EXPECT_EQ(run.status, 0);
    const std::string tail =
        "End Time = 09:05:03  \n \nChange Pattern (Y/N)? \n"
        "Change Excitation (Y/N)? \nChange Control (Y/N)? \n"
        "Stop - Program terminated.\n";
    EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail);
    const std::string reportTail = "  \r\n End Time = 09:05:03  \r\n";
    EXPECT_EQ(run.report.substr(run.report.size() - reportTail.size()), reportTail);
}

TEST(EndOfPass, AfterASingularMatrixOnlyChangeControlIsOffered) {
    auto model = testing::freshModel();
    model->matrixSolved = 0;  // as the driver leaves it when no inverse exists
    testing::DialogueHarness h("Y\n");
    EXPECT_EQ(finishPass(*model, h.dialogue), PassEntry::ProgramControl);
    EXPECT_EQ(h.consoleText(), "End Time = 09:05:03  \n \nChange Control (Y/N)? ");
    EXPECT_EQ(h.reportText(), "  \r\n End Time = 09:05:03  \r\n");

    testing::DialogueHarness declined("N\n");
    EXPECT_EQ(finishPass(*model, declined.dialogue), PassEntry::EndOfRun);
}

TEST(EndOfPass, OnlyAnUpperCaseYMeansYes) {
    auto model = testing::freshModel();
    model->matrixSolved = 1;
    struct Case {
        const char* answers;
        PassEntry entry;
    };
    const Case cases[] = {
        {"Y\n", PassEntry::PatternRanges},
        {"y\nYes\n", PassEntry::Excitation},
        {"\n \nY\n", PassEntry::ProgramControl},
        {"n\nN\nyes\n", PassEntry::EndOfRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        testing::DialogueHarness h(c.answers);
        EXPECT_EQ(finishPass(*model, h.dialogue), c.entry);
    }
}

}  // namespace
}  // namespace zantrix
