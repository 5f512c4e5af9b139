// The summary of each analysis on a terminal, and the report file named by
// --output.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/options.h"
#include "app/result_summary.h"
#include "core/standing_wave.h"
#include "tests/program_runs.h"

namespace zantrix {
namespace {

// Runs the program on the answers with the summary asked for, as on a
// terminal, and returns the console.
std::string consoleWithSummary(const std::string& answers,
                               Arithmetic arithmetic = Arithmetic::Default) {
    const testing::ProgramRun run =
        testing::runInProcessWith(answers, [arithmetic](RunSettings& settings) {
            settings.arithmetic = arithmetic;
            settings.consoleSummary = true;
        });
    EXPECT_EQ(run.status, 0);
    return run.console;
}

TEST(StandingWaveRatio, FollowsTheReflectionOfTheImpedance) {
    struct Case {
        double r, x, swr;
    } const cases[] = {
        {50.0, 0.0, 1.0},        // matched
        {100.0, 0.0, 2.0},       // a pure resistance: R / z0
        {25.0, 0.0, 2.0},        // ... or z0 / R
        {80.94, 38.81, 2.1415},  // the dipole example, |G| = 0.3634
        {0.0, 10.0, HUGE_VAL},   // no resistance: total reflection
        {-5.0, 0.0, HUGE_VAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        const double swr = standingWaveRatio(c.r, c.x, 50.0);
        if (std::isinf(c.swr)) {
            EXPECT_TRUE(std::isinf(swr));
        } else {
            EXPECT_NEAR(swr, c.swr, 1e-3);
        }
    }
}

TEST(ConsoleSummary, GivesImpedanceSwrAndMaximumGainOfTheDipole) {
    const std::string console = consoleWithSummary(testing::exampleAnswers("dipole.in"));
    // The report prints 80.9421 + j38.8121 ohms and V gain 2.145 dB at zenith 90.
    EXPECT_NE(
        console.find("Result: source 1, pulse 5: Z = 80.94 + j38.81 ohms, SWR 2.14 (50 ohms)\n"),
        std::string::npos)
        << console;
    EXPECT_NE(
        console.find("Result: maximum gain 2.15 dBi at zenith 90.0 (elevation 0.0), azimuth 0.0\n"),
        std::string::npos)
        << console;
    // The summary comes after the report of the pass, before its end time.
    EXPECT_LT(console.find("Result: maximum gain"), console.find("End Time"));
}

TEST(ConsoleSummary, FollowsEveryPassOfARunWithChanges) {
    const std::string console = consoleWithSummary(testing::exampleAnswers("changes.in"));
    // Four passes: the first, two Change Pattern passes, Change Excitation
    // (two sources) and Change Control (one source, no pattern).
    EXPECT_EQ(testing::countOf(console, "Result: source 1, pulse 5:"), 4u) << console;
    EXPECT_EQ(testing::countOf(console, "Result: source 1, pulse 4:"), 1u);
    EXPECT_EQ(testing::countOf(console, "Result: source 2, pulse 6:"), 1u);
    EXPECT_EQ(testing::countOf(console, "Result: maximum gain"),
              4u);  // as many as pattern sections
}

TEST(ConsoleSummary, NamesTheCrossSectionOfAScatterer) {
    const std::string console = consoleWithSummary(testing::exampleAnswers("scatterer.in"));
    EXPECT_EQ(console.find("Result: source"), std::string::npos);
    // The table: V RCS -.944 dBsm at zenith 90, azimuth 0, no H field.
    EXPECT_NE(console.find("Result: maximum radar cross section -0.94 dBsm at zenith 90.0"),
              std::string::npos)
        << console;
}

TEST(ConsoleSummary, ShowsThePreciseResultsInThePreciseArithmetic) {
    const std::string console =
        consoleWithSummary(testing::exampleAnswers("dipole.in"), Arithmetic::Precise);
    const testing::ProgramRun run = testing::runInProcess(
        testing::exampleAnswers("dipole.in"), testing::fixedClock(), Arithmetic::Precise);
    // The precise report's impedance, rounded to two decimals.
    const size_t at = run.report.find("Impedance =");
    ASSERT_NE(at, std::string::npos);
    const double r = std::stod(run.report.substr(at + 11, 12));
    EXPECT_NE(console.find("Z = " + formatFixed(r, 2) + " + j"), std::string::npos) << console;
}

// The built program on a terminal: `script` gives it one for its console.
TEST(ConsoleSummary, IsShownByTheProgramOnATerminal) {
    if (std::system("command -v script > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "script (Debian package util-linux) is not installed";
    const std::string folder = testing::makeWorkFolder();
    {
        std::ofstream f(folder + "/dipole.in", std::ios::binary);
        f << testing::exampleAnswers("dipole.in");
    }
    const std::string command = "cd '" + folder + "' && script -qec \"'" + ZANTRIX_BINARY +
                                "' < dipole.in\" /dev/null > console.txt 2>&1";
    const int raw = std::system(command.c_str());
    const std::string console = testing::readWholeFile(folder + "/console.txt");
    const std::string report = testing::readWholeFile(folder + "/OUTPUT");
    std::system(("rm -rf '" + folder + "'").c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << console;
    EXPECT_NE(console.find("Result: source 1, pulse 5: Z = 80.94 + j38.81 ohms, SWR 2.14"),
              std::string::npos)
        << console;
    EXPECT_EQ(report.find("Result:"), std::string::npos);
}

TEST(ConsoleSummary, IsLeftOutWhenTheConsoleIsNoTerminal) {
    const testing::ProgramRun run = testing::runBinary(testing::exampleAnswers("dipole.in"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console.find("Result:"), std::string::npos);
}

TEST(ReportFileOption, NamesTheReportAndRefusesAMissingName) {
    const std::string answers = testing::exampleAnswers("dipole.in");
    const testing::ProgramRun named =
        testing::runBinary(answers, "--output dipole.report", "dipole.report");
    EXPECT_EQ(named.status, 0);
    const testing::ProgramRun plain = testing::runBinary(answers);
    EXPECT_FALSE(named.report.empty());
    // The same report from its Source Data to its end time (the clock runs).
    auto results = [](const std::string& report) {
        const size_t from = report.find("Source Data");
        return report.substr(from, report.find("End Time", from) - from);
    };
    EXPECT_EQ(results(named.report), results(plain.report));
    const testing::ProgramRun other = testing::runBinary(answers, "-o dipole.report");
    EXPECT_TRUE(other.report.empty()) << "OUTPUT was written although -o named another file";

    const char* argv[] = {"zantrix", "--output", "run/dipole.txt", "--precise"};
    const ProgramOptions options = parseOptions(4, argv);
    EXPECT_EQ(options.reportPath, "run/dipole.txt");
    EXPECT_EQ(options.arithmetic, Arithmetic::Precise);
    EXPECT_EQ(parseOptions(1, argv).reportPath, "OUTPUT");

    const char* missing[] = {"zantrix", "--output"};
    std::ostringstream out, err;
    int status = -1;
    EXPECT_TRUE(answerStoppingOptions(parseOptions(2, missing), out, err, status));
    EXPECT_EQ(status, kUsageStatus);
    EXPECT_NE(err.str().find("--output without a file name"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace zantrix
