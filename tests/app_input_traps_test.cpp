// Answers that give normal-looking numbers for what was probably not meant:
// each is taken as the dialogue reads it, with a warning that says what was
// read and what was probably meant; a radius that would make the matrix
// meaningless is refused, and in an answer file the first refusal ends the
// run with the refusal as its message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis.h"
#include "tests/program_runs.h"

namespace zantrix {
namespace {

// A 20 m band dipole of 10.08 m, 20 segments, fed at its centre: the radius
// field and the frequency as typed.
std::string dipoleAnswers(const std::string& radiusField, const std::string& frequency) {
    return "1\n20\n0 0 -5.04\n0\n0 0 5.04\n0\n" + radiusField + "\nN\n" + frequency +
           "\n1\nA\n1\n10 1 0\nN\nY\n90 0 1\n0 0 1\n0\nN\nN\nN\n";
}

// The warning lines of a console, but those of the health check of the
// solution (this dipole's 1 mm wire is thin for the written arithmetic; the
// check has tests of its own).
std::vector<std::string> warningLines(const std::string& console) {
    std::vector<std::string> lines;
    for (size_t at = console.find("Warning: "); at != std::string::npos;
         at = console.find("Warning: ", at + 1)) {
        const std::string line = console.substr(at, console.find('\n', at) - at);
        if (line.rfind("Warning: the input impedance at pulse ", 0) != 0) lines.push_back(line);
    }
    return lines;
}

TEST(InputTraps, EachTrapWarnsWithWhatWasReadAndWhatWasMeant) {
    struct Case {
        const char* name;
        std::string answers;
        std::vector<std::string> warnings;  // the start of each warning line, in order
    } const cases[] = {
        {"a plain dipole", dipoleAnswers("0.001", "14.15"), {}},
        {"a radius typed 1",
         dipoleAnswers("1", "14.15"),
         {"Warning: wire 1: the radius \"1\" has no decimal point, so it is read with five implied "
          "decimals (a blank after its digits counting as 0) as 1E-05 m; 1 m was probably meant: "
          "type 1. (or, for 1 mm, 0.001)",
          // A radius of 10 micrometres is also finer than single precision
          // holds the points of this dipole.
          "Warning: wire 1 reaches a coordinate of 5.04 m, where single precision moves a point by "
          "up to 4.76837E-07 m, more than a hundredth of its radius (1E-05 m)"}},
        {"a radius typed 1 and a blank",
         dipoleAnswers("1 ", "14.15"),
         {"Warning: wire 1: the radius \"1\" has no decimal point, so it is read with five implied "
          "decimals (a blank after its digits counting as 0) as 1E-04 m"}},
        {"a radius typed 1E-3",
         dipoleAnswers("1E-3", "14.15"),
         {"Warning: wire 1: the radius \"1E-3\" has no decimal point, so it is read with five "
          "implied decimals (a blank after its digits counting as 0) as 1E-08 m; 0.001 m was "
          "probably meant: type 1.E-3",
          "Warning: wire 1 reaches a coordinate of 5.04 m, where single precision moves a point by "
          "up to 4.76837E-07 m, more than a hundredth of its radius (1E-08 m)"}},
        {"a radius of a tenth of a micrometre",
         dipoleAnswers("1.0E-7", "14.15"),
         {"Warning: the radius of wire 1 is 1E-07 m, thinner than any drawn wire (1E-06 m): "
          "probably a typing slip; the radius is in metres",
          "Warning: wire 1 reaches a coordinate of 5.04 m, where single precision moves a point by "
          "up to 4.76837E-07 m, more than a hundredth of its radius (1E-07 m)"}},
        // 10.08 m at 14150 MHz is 10.08 x 14150 / 299.8 = 475.757 wavelengths.
        {"a frequency typed in kHz",
         dipoleAnswers("0.001", "14150"),
         {"Warning: the structure is 475.757 wavelengths across at 14150 MHz: the frequency was "
          "probably typed in kHz; 14150 kHz is 14.15 MHz, where the structure is 0.475757 "
          "wavelength across",
          "Warning: the segments of wire 1 are 23.7879 wavelength long, longer than 0.1"}},
        // Five wavelengths is a long structure, not a slip.
        {"a long wire at its own frequency",
         dipoleAnswers("0.001", "148.7"),
         {"Warning: the segments of wire 1 are 0.249983 wavelength long"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ProgramRun run = testing::runInProcess(c.answers);
        EXPECT_EQ(run.status, 0) << run.console;
        const std::vector<std::string> lines = warningLines(run.console);
        ASSERT_EQ(lines.size(), c.warnings.size()) << run.console;
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].rfind(c.warnings[k], 0), 0u) << lines[k];
            // The same line is a record of OUTPUT.
            EXPECT_NE(run.report.find(" " + lines[k] + "\r\n"), std::string::npos);
        }
    }
}

// The written reading stays: the warning changes no number of the run.
TEST(InputTraps, TheWarnedReadingIsTheOneComputed) {
    const testing::ProgramRun typed = testing::runInProcess(dipoleAnswers("1", "14.15"));
    const testing::ProgramRun meant = testing::runInProcess(dipoleAnswers("0.00001", "14.15"));
    const std::string source = "Source Data";
    EXPECT_EQ(typed.report.substr(typed.report.find(source)),
              meant.report.substr(meant.report.find(source)));
}

TEST(InputTraps, AnAnswerFileEndsAtItsFirstRefusalWithTheRefusalAsMessage) {
    // "1" and seven blanks is 100 m on a 10.08 m dipole: refused. The old
    // run read the next answer ("N") as the radius and ended with a data
    // format error.
    const testing::ProgramRun run = testing::runBinary(dipoleAnswers("1       ", "14.15"));
    EXPECT_EQ(run.status, kRunErrorStatus);
    const std::string refusal =
        "the radius 100 m is larger than wire 1 itself (10.08 m long): the thin-wire model would "
        "give meaningless results; the radius \"1\" has no decimal point";
    EXPECT_NE(run.console.find("  Refused: " + refusal), std::string::npos) << run.console;
    EXPECT_NE(run.console.find("? Error: Refused answer in file USER (input line 7): " + refusal),
              std::string::npos)
        << run.console;
    EXPECT_EQ(run.console.find("Data format error"), std::string::npos);
    EXPECT_EQ(run.console.find("Stop - Program terminated."), std::string::npos);
    // OUTPUT holds what was accepted up to the refused answer.
    EXPECT_NE(run.report.find("End Two Connection"), std::string::npos);
    EXPECT_EQ(run.report.find("Wire Radius"), std::string::npos);

    // Typed at a terminal the same answer is refused and asked again.
    const testing::ProgramRun asked = testing::runInProcess(
        "1\n20\n0 0 -5.04\n0\n0 0 5.04\n0\n1       \n0.001\nN\n14.15\n1\nA\n1\n10 1 "
        "0\nN\nN\n0\nN\nN\nN\n");
    EXPECT_EQ(asked.status, 0);
    EXPECT_NE(asked.console.find("  Refused: the radius 100 m"), std::string::npos);
}

TEST(InputTraps, AJunctionWhoseEndsDoNotMeetAsksForThatEndAgain) {
    // Wire 2 should start at the top of wire 1, (0, 0, 1), but 0,0,1.1 was
    // typed; after the refusal the corrected end is typed, not another
    // connection.
    const testing::ProgramRun run = testing::runInProcess(
        "2\n4\n0 0 0\n0\n0 0 1\n0\n0.001\n4\n0 0 1.1\n1\n0 0 1\n1\n0 0 2\n0\n0.001\nN\n"
        "299.8\n1\nA\n1\n2 1 0\nN\nN\n0\nN\nN\nN\n");
    EXPECT_EQ(run.status, 0) << run.console;
    const std::string refused =
        "  Refused: connection 1 at end one of wire 2 joins end one (0, 0, "
        "1.1) to end two of wire 1 (0, 0, 1), 0.1 m away";
    const size_t at = run.console.find(refused);
    ASSERT_NE(at, std::string::npos) << run.console;
    const std::string coordinates = "End one coordinates (X,Y,Z) : ";
    EXPECT_EQ(run.console.compare(run.console.find('\n', at) + 1, coordinates.size(), coordinates),
              0)
        << run.console.substr(at);
    // Only the corrected end is echoed; wire 2 is joined to wire 1.
    EXPECT_EQ(run.report.find("1.100000"), std::string::npos);
    EXPECT_NE(run.report.find("End One Connection :            1"), std::string::npos);
}

// The analysis keeps the code of every warning of the pass, for the tables
// that give a warning one cell; the reading of an answer file keeps those
// of its answers, the typed forms among them.
TEST(InputTraps, TheAnalysisKeepsTheShortCodeOfEveryWarning) {
    struct Case {
        const char* radius;
        float frequency;
        std::vector<std::string> readCodes;      // at the file's 14.15 MHz, read as --precise reads
        std::vector<std::string> analysedCodes;  // at `frequency`, the values handed over
        std::vector<std::string> writtenCodes;   // the same in the written arithmetic
    } const cases[] = {
        // The written arithmetic's health check finds the 1 mm dipole thin;
        // a point 5 m out is held to 5E-7 m in single precision, more than a
        // hundredth of a 10 micrometre radius, and only there.
        {"0.001", 14.15f, {}, {}, {"health"}},
        {"0.01", 14.15f, {}, {}, {}},
        {"1", 14.15f, {"radius-point?"}, {}, {"far-out", "health"}},
        {"1.0E-7", 14.15f, {"thin"}, {"thin"}, {"thin", "far-out", "health"}},
        {"0.001", 14150.0f, {}, {"khz?", "seg-long"}, {"khz?", "seg-long", "health"}},
        {"0.001", 0.1f, {}, {"seg-short"}, {"seg-short", "health"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radius) + " at " + std::to_string(c.frequency));
        ModelOrError read = readAnswerFile(dipoleAnswers(c.radius, "14.15"));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.warningCodes, c.readCodes);
        read.model.frequenciesMhz = {c.frequency};
        const AnalysisResult result = analyse(read.model);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.warningCodes, c.analysedCodes);
        const AnalysisResult written = analyse(read.model, Arithmetic::Written);
        ASSERT_TRUE(written.ok) << written.error;
        EXPECT_EQ(written.warningCodes, c.writtenCodes);
    }
}

}  // namespace
}  // namespace zantrix
