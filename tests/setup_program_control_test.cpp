/*
 * Feeds typed answers to the program control dialogue and checks what it leaves in the report, on
 * the console and in the model. A harness holds the whole script of answers, and the run takes
 * them in order: the frequency until one is accepted, then the environment until one is accepted.
 * Refusals and repeated prompts are looked for in the console text, while the report must hold
 * accepted values only, so most tests compare it with one shared section at 299.8 MHz. Tests that
 * depend on a structure build its geometry before the dialogue runs, because the environment check
 * and the segment warnings are made against the wires.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/program_control.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::countOf;

using testing::DialogueHarness;
using testing::freshModel;

// The tests rely on the order of these six records: the frequency line is at index 4, and the
// environment line is last, so a test for environment 2 replaces only back().
const std::vector<std::string> kControlSection299 = {
    " ",
    " ",
    "                     *** Program Control Data ***",
    " ",
    " Frequency   =  299.8000 MHz;  Wavelength =    1.000 meters",
    " Environment =  1 (1 = Free Space, 2 = Perfect       Ground)",
};

TEST(ProgramControl, OneWavelengthOfOneMetreReportsAndDerivesExactly) {
    auto model = freshModel();
    // Set beforehand so that the 0 expected at the end can only come from the run, which must mark
    // an earlier solution as out of date.
    model->matrixSolved = 1;
    DialogueHarness h("299.8\n1\n");
    runProgramControl(*model, h.dialogue);

    EXPECT_EQ(h.reportRecords(), kControlSection299);
    EXPECT_EQ(h.consoleText(),
              "\nProgram control\nFrequency (MHz): \nWavelength =   1.000 meters\n"
              "Environment (1-free space, 2-ground)? ");
    // At a wavelength of 1 m the wave number 2 pi / wavelength is 2 pi itself, so the comparison
    // can demand identical bits instead of a tolerance.
    EXPECT_EQ(floatBits(model->waveNumber), floatBits(2.0f * model->pi));
    EXPECT_EQ(floatBits(model->matrixScale), floatBits(4.7778335f));
    EXPECT_EQ(model->environment, 1);
    EXPECT_EQ(model->matrixSolved, 0);
}

// Whatever the frequency, the derived quantities carry the same bits as the
// reference derivation used by the other subsystems' tests.
TEST(ProgramControl, DerivedQuantitiesMatchTheReferenceBitForBit) {
    struct Case {
        const char* typed;
        float frequency;
        int16_t environment;
        const char* frequencyLine;
    };
    // The wavelength is 299.8 / MHz, for example 299.8 / 14.2 = 21.113 m. The last two cases
    // overflow the report's fields: 299800.000 needs ten characters where the wavelength has
    // eight, and 10000.0000 needs ten where the frequency has nine, so asterisks fill the field.
    // Only the printed text suffers; the model's values must still match. Values below 1 print
    // without a leading zero.
    const Case cases[] = {
        {"299.8\n2\n", 299.8f, 2, " Frequency   =  299.8000 MHz;  Wavelength =    1.000 meters"},
        {"14.2\n1\n", 14.2f, 1, " Frequency   =   14.2000 MHz;  Wavelength =   21.113 meters"},
        {"146.52\n2\n", 146.52f, 2, " Frequency   =  146.5200 MHz;  Wavelength =    2.046 meters"},
        {"0.001\n1\n", 0.001f, 1, " Frequency   =     .0010 MHz;  Wavelength = ******** meters"},
        {"10000\n1\n", 10000.0f, 1, " Frequency   = ********* MHz;  Wavelength =     .030 meters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto model = freshModel();
        auto reference = freshModel();
        testing::setControl(*reference, c.frequency, c.environment);
        DialogueHarness h(c.typed);
        runProgramControl(*model, h.dialogue);
        EXPECT_EQ(floatBits(model->frequencyMhz), floatBits(reference->frequencyMhz));
        EXPECT_EQ(floatBits(model->waveNumber), floatBits(reference->waveNumber));
        EXPECT_EQ(floatBits(model->halfWaveNumberSquared),
                  floatBits(reference->halfWaveNumberSquared));
        EXPECT_EQ(floatBits(model->matrixScale), floatBits(reference->matrixScale));
        EXPECT_EQ(model->environment, c.environment);
        // No wires were built, so no segment warning may follow the six records. The check is
        // fatal because the next line indexes the records.
        ASSERT_EQ(h.reportRecords().size(), 6u);
        EXPECT_EQ(h.reportRecords()[4], c.frequencyLine);
    }
}

TEST(ProgramControl, EnvironmentIsAskedUntilOneOrTwoWithASingleReportLine) {
    auto model = freshModel();
    DialogueHarness h("299.8\n0\n4\n-1\n2\n");
    runProgramControl(*model, h.dialogue);
    EXPECT_EQ(model->environment, 2);
    EXPECT_EQ(countOf(h.consoleText(), "Environment (1-free space, 2-ground)? "), 4u);
    // A number other than 1 or 2 only brings the prompt back, without a message; the refusal text
    // is kept for an environment that conflicts with the structure.
    EXPECT_EQ(countOf(h.consoleText(), "Refused"), 0u);
    std::vector<std::string> expected = kControlSection299;
    expected.back() = " Environment =  2 (1 = Free Space, 2 = Perfect       Ground)";
    EXPECT_EQ(h.reportRecords(), expected);
}

TEST(ProgramControl, FrequencyOfZeroOrBelowIsRefusedWithoutTrace) {
    auto model = freshModel();
    // The lone comma is a null answer. With no frequency accepted yet there is nothing valid for
    // it to keep, so it is refused like 0 and -5: three refusals, four prompts.
    DialogueHarness h("0\n-5\n,\n299.8\n1\n");
    runProgramControl(*model, h.dialogue);
    EXPECT_EQ(countOf(h.consoleText(), "Frequency (MHz): "), 4u);
    EXPECT_EQ(countOf(h.consoleText(), "\n  Refused: the frequency must be above 0 MHz\n"), 3u);
    EXPECT_EQ(h.reportRecords(), kControlSection299);
    EXPECT_EQ(floatBits(model->frequencyMhz), floatBits(299.8f));
}

TEST(ProgramControl, FrequencyWhoseWaveQuantitiesOverflowIsRefused) {
    // 1E-37 MHz has a wavelength beyond single precision; 1E30 MHz a wave
    // number whose square overflows. Neither may reach the matrix.
    auto model = freshModel();
    // Both numbers fit in single precision themselves; what is derived from them does not. 299.8 /
    // 1E-37 is about 3.0E39, above the limit of about 3.4E38, and 1E30 MHz gives a wave number
    // near 2.1E28, whose square is about 4.4E56.
    DialogueHarness h("1E-37\n1E30\n299.8\n1\n");
    runProgramControl(*model, h.dialogue);
    EXPECT_EQ(
        countOf(h.consoleText(),
                "\n  Refused: the frequency lies outside the range the program can compute\n"),
        2u);
    EXPECT_EQ(h.reportRecords(), kControlSection299);
}

// "Change Control": a second pass writes a second section, clears the solved
// flag, and a null answer keeps the frequency and environment of the first.
TEST(ProgramControl, SecondPassWithNullAnswersRepeatsTheSection) {
    auto model = freshModel();
    // One harness serves both passes: the first takes the two numbers, the second the two commas,
    // and the report accumulates across them.
    DialogueHarness h("299.8\n2\n,\n,\n");
    runProgramControl(*model, h.dialogue);
    // The first pass has already cleared the flag, so it is raised again to show that the second
    // pass clears it even when no value changes.
    model->matrixSolved = 1;
    runProgramControl(*model, h.dialogue);
    EXPECT_EQ(model->matrixSolved, 0);
    EXPECT_EQ(model->environment, 2);
    EXPECT_EQ(floatBits(model->frequencyMhz), floatBits(299.8f));
    std::vector<std::string> once = kControlSection299;
    once.back() = " Environment =  2 (1 = Free Space, 2 = Perfect       Ground)";
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(h.reportRecords(), twice);
}

// An environment the structure does not fit is refused with the reason and
// asked again; the report holds only the accepted one.
TEST(ProgramControl, AnEnvironmentTheStructureDoesNotFitIsRefused) {
    struct Case {
        const char* name;
        testing::TypedWire wire;
        const char* typed;
        int16_t accepted;
        const char* refusal;
    };
    // In each case the first environment typed is the one that conflicts, and the second is the
    // one accepted. The frequency is not asked again after the refusal.
    const Case cases[] = {
        {"free space under a grounded monopole", testing::monopoleOnGround(10, 0.25f, 0.001f),
         "299.8\n1\n2\n", 2,
         "  Refused: free space has no ground, and end one of wire 1 is joined to its image in the "
         "ground (connection -1): answer 2 (perfect ground)\n"},
        {"perfect ground under a dipole reaching below it",
         testing::dipoleAlongZ(10, 0.25f, 0.001f), "299.8\n2\n1\n", 1,
         "  Refused: perfect ground fills z < 0, and end one of wire 1 lies below it at z = -0.25: "
         "answer 1 (free space), or move the structure above the ground\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = freshModel();
        testing::buildGeometry(*model, {c.wire});
        DialogueHarness h(c.typed);
        runProgramControl(*model, h.dialogue);
        EXPECT_EQ(model->environment, c.accepted);
        EXPECT_EQ(countOf(h.consoleText(), c.refusal), 1u) << h.consoleText();
        EXPECT_EQ(countOf(h.consoleText(), "Environment (1-free space, 2-ground)? "), 2u);
        EXPECT_EQ(countOf(h.reportText(), " Environment = "), 1u);
    }
}

// Segments against the wavelength: the dipole's 0.05 m segments are 0.05
// wavelength at 299.8 MHz, 0.17 at 1000 MHz and 1.7E-4 at 1 MHz.
TEST(ProgramControl, WarnsOfSegmentsTooLongOrTooShortForTheWavelength) {
    struct Case {
        const char* typed;
        const char* warning;  // empty: none
    };
    // The dipole is 0.5 m long in 10 segments, so each is 0.05 m. At 1000 MHz the wavelength is
    // 0.2998 m and 0.05 / 0.2998 = 0.166778; at 1 MHz 0.05 / 299.8 = 1.66778E-04. The first case,
    // 0.05, lies between the limits 0.001 and 0.1.
    const Case cases[] = {
        {"299.8\n1\n", ""},
        {"1000\n1\n",
         " Warning: the segments of wire 1 are 0.166778 wavelength long, longer than "
         "0.1: the pulses cannot follow the current; use more segments"},
        {"1\n1\n",
         " Warning: the segments of wire 1 are 1.66778E-04 wavelength long, shorter "
         "than 0.001: the kernel loses its accuracy; use fewer segments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto model = freshModel();
        testing::buildGeometry(*model, {testing::dipoleAlongZ(10, 0.25f, 0.001f)});
        DialogueHarness h(c.typed);
        runProgramControl(*model, h.dialogue);
        const auto recs = h.reportRecords();
        if (c.warning[0] == '\0') {
            EXPECT_EQ(countOf(h.reportText(), "Warning"), 0u);
        } else {
            // The warning is a seventh record after the six of the section.
            ASSERT_EQ(recs.size(), 7u);
            EXPECT_EQ(recs.back(), c.warning);
            // The console shows the same warning on a line of its own, without the blank that
            // begins the report record, hence substr(1).
            EXPECT_NE(h.consoleText().find("\n" + std::string(c.warning).substr(1) + "\n"),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zantrix
