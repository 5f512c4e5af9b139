/*
 * Builds small models by hand and checks, mostly character for character, the text that the
 * solution reports write: source data, current table and singular-matrix notice. A test fills a
 * model with known pulse currents and sources, runs the report through a dialogue harness, then
 * reads back the report records and, in some tests, the console text. No matrix is solved here, so
 * expected values follow directly from the chosen currents. For source data the input power is
 * computed before the blocks are written, and both steps work on the same model.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solution/source_report.h"
#include "solution/source_values.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using Records = std::vector<std::string>;

// The count must not be negative, since the cast would turn it into a huge length.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// An antenna model with the given pulse currents and sources (pulse, voltage).
struct SourceEntry {
    // Pulse numbers count from 1, so 1 refers to the first entry of the currents list given to
    // antenna().
    int16_t pulse;
    Complex voltage;
};

// List position k becomes pulse or source k + 1, because the model's accessors count from 1. Both
// counts are narrowed to 16 bits, so the lists must stay within 32767 entries.
std::unique_ptr<ModelState> antenna(const std::vector<Complex>& currents,
                                    const std::vector<SourceEntry>& sources) {
    auto model = testing::freshModel();
    model->problemKind = 'A';
    model->pulseCount = static_cast<int16_t>(currents.size());
    for (size_t k = 0; k < currents.size(); ++k)
        model->pulseCurrent(static_cast<int>(k + 1)) = currents[k];
    model->sourceCount = static_cast<int16_t>(sources.size());
    for (size_t s = 0; s < sources.size(); ++s) {
        model->sourcePulse(static_cast<int>(s + 1)) = sources[s].pulse;
        model->sourceVoltage(static_cast<int>(s + 1)) = sources[s].voltage;
    }
    return model;
}

// The steps of a solved pass: the input power, then the Source Data blocks.
void reportSources(ModelState& model, testing::DialogueHarness& harness) {
    computeInputPower(model);
    reportSourceData(model, harness.dialogue);
}

// ---------------------------------------------------------------- source data

// Dyadic currents keep every value exact up to the impedance, so every
// character is known: 0.00390625 shows the half-up rounding of Fw.d.
TEST(SourceData, BlockIsWrittenCharacterForCharacter) {
    // With V = 1 and I = 0.0078125 - j0.00390625 on pulse 3, the squared magnitude is
    // 0.0000762939. Impedance is V / I = 102.4 + j51.2, and power is half the real part of V times
    // conjugate I, 0.00390625.
    auto model =
        antenna({{0.5f, 0.0f}, {0.0f, 0.0f}, {0.0078125f, -0.00390625f}}, {{3, {1.0f, 0.0f}}});
    testing::DialogueHarness harness;
    reportSources(*model, harness);

    const Records expected = {
        " ",
        " ",
        blanks(23) + "***Source Data ***",
        " ",
        "          Pulse     =   3",
        "          Voltage   =     1.00000 +j     .00000 volts",
        "          Current   =    .0078125 +j  -.0039063 amps",
        "          Impedance =    102.4000 +j     51.2000 ohms",
        "          Power     =    .0039063 watts",
    };
    EXPECT_EQ(harness.reportRecords(), expected);
    EXPECT_EQ(model->inputPower, 0.00390625f);
    EXPECT_EQ(harness.consoleText(), "");
}

TEST(SourceData, PowerLineShowsTheRunningSumOverTheSources) {
    // Source 1 gives 0.5 * 2 * 0.25 = 0.25 W. Source 2 has V = j and I = 0.5 + j0.25, which adds
    // 0.125 W for a total of 0.375 W; its impedance is j / (0.5 + j0.25) = 0.8 + j1.6.
    auto model = antenna({{0.25f, 0.0f}, {0.5f, 0.25f}}, {{1, {2.0f, 0.0f}}, {2, {0.0f, 1.0f}}});
    // A sum that started from this value instead of zero would end at 7.375.
    model->inputPower = 7.0f;  // left from an earlier pass
    testing::DialogueHarness harness;
    reportSources(*model, harness);

    const Records recs = harness.reportRecords();
    // A block is nine records: two blanks, the heading, a blank and five data lines. The second
    // block therefore starts at index 9, with its heading at 11 and its power at 17. ASSERT stops
    // the test before a short list is indexed.
    ASSERT_EQ(recs.size(), 18u);
    EXPECT_EQ(recs[2], blanks(23) + "***Source Data ***");
    EXPECT_EQ(recs[8], "          Power     =    .2500000 watts");
    EXPECT_EQ(recs[11], blanks(23) + "***Source Data ***");
    EXPECT_EQ(recs[13], "          Pulse     =   2");
    EXPECT_EQ(recs[16], "          Impedance =       .8000 +j      1.6000 ohms");
    EXPECT_EQ(recs[17], "          Power     =    .3750000 watts");
    EXPECT_EQ(model->inputPower, 0.375f);
}

TEST(SourceData, ScattererWritesNothingAndHasNoInputPower) {
    // As an antenna this source would yield 0.25 W, so the zero expected below comes from the
    // problem kind and not from the data.
    auto model = antenna({{0.25f, 0.0f}}, {{1, {2.0f, 0.0f}}});
    model->problemKind = 'S';
    model->inputPower = 7.0f;
    testing::DialogueHarness harness;
    reportSources(*model, harness);
    EXPECT_EQ(harness.reportText(), "");
    EXPECT_EQ(model->inputPower, 0.0f);
}

// No current at a source: the impedance is not divided out but declared
// undefined, the power sum goes on, and nothing unprintable appears. A current
// whose squared magnitude underflows in single precision counts as none.
TEST(SourceData, ZeroCurrentAtASourceLeavesTheImpedanceUndefined) {
    // The last entry squares to about 1.0E-60, far below the smallest single-precision value,
    // though its parts are not zero. All three entries must print alike, without a minus sign.
    const Complex zeroCurrents[] = {{0.0f, 0.0f}, {-0.0f, 0.0f}, {1.0E-30f, -1.0E-30f}};
    for (const Complex& none : zeroCurrents) {
        SCOPED_TRACE(::testing::Message() << none.re << " " << none.im);
        // The source without current comes first, so the second block shows that reporting carries
        // on after it: 1 / 0.5 = 2 ohms and 0.5 * 1 * 0.5 = 0.25 W.
        auto model = antenna({none, {0.5f, 0.0f}}, {{1, {1.0f, 0.0f}}, {2, {1.0f, 0.0f}}});
        testing::DialogueHarness harness;
        reportSources(*model, harness);

        const Records recs = harness.reportRecords();
        ASSERT_EQ(recs.size(), 18u);
        EXPECT_EQ(recs[6], "          Current   =    .0000000 +j   .0000000 amps");
        EXPECT_EQ(recs[7], "          Impedance = undefined: no current flows at this source");
        EXPECT_EQ(recs[8], "          Power     =    .0000000 watts");
        EXPECT_EQ(recs[16], "          Impedance =      2.0000 +j       .0000 ohms");
        EXPECT_EQ(recs[17], "          Power     =    .2500000 watts");
        EXPECT_EQ(model->inputPower, 0.25f);
        // Asterisks only in the two headings: no field overflowed.
        for (size_t r = 0; r < recs.size(); ++r) {
            if (r == 2 || r == 11) continue;
            EXPECT_EQ(recs[r].find('*'), std::string::npos) << recs[r];
        }
    }
}

// ---------------------------------------------------------------- current table

TEST(CurrentTable, HeadingAndRowsAreWrittenCharacterForCharacter) {
    // The first current has amplitude sqrt(0.5) = 0.7071068 and lies in the second quadrant at 135
    // degrees; the second has a phase of atan(-0.5) = -26.56505 degrees. The table needs no
    // sources.
    auto model = antenna({{-0.5f, 0.5f}, {0.0078125f, -0.00390625f}}, {});
    model->currentPrintoutAnswer = 'Y';
    testing::DialogueHarness harness;
    reportCurrents(*model, harness.dialogue);

    const Records expected = {
        " ",
        " ",
        blanks(32) + "*** Current data ***",
        " ",
        "   Pulse        Real (amps)      Imag (amps)      Ampl (amps)      Phase (deg)",
        "     1           -.5000000         .5000000         .7071068        135.00000",
        "     2            .0078125        -.0039063         .0087346        -26.56505",
    };
    EXPECT_EQ(harness.reportRecords(), expected);
    EXPECT_EQ(harness.consoleText(), "");
}

// Each quadrant, the imaginary axis (real part 0, shown and used for the phase
// as 1.0E-10, which replaceZeroRealParts then stores for good) and the
// negative real axis, which lies at 180 degrees.
TEST(CurrentTable, PhasesCoverEveryQuadrantAndBothAxes) {
    struct Case {
        Complex current;
        const char* realField;
        const char* phaseField;
    };
    // The two entries at -1 differ only in the sign of the zero imaginary part. A plain atan2
    // would give -180 degrees for the negative zero, but both must show 180.
    const Case cases[] = {
        {{-0.5f, 0.5f}, " -.5000000", " 135.00000"}, {{-0.5f, -0.5f}, " -.5000000", "-135.00000"},
        {{0.5f, -0.5f}, "  .5000000", " -45.00000"}, {{0.0f, 0.001f}, "  .0000000", "  90.00000"},
        {{-1.0f, 0.0f}, "-1.0000000", " 180.00000"}, {{-1.0f, -0.0f}, "-1.0000000", " 180.00000"},
        {{0.0f, 0.0f}, "  .0000000", "    .00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current.re << " " << c.current.im);
        auto model = antenna({c.current}, {});
        model->currentPrintoutAnswer = 'Y';
        testing::DialogueHarness harness;
        reportCurrents(*model, harness.dialogue);
        const Records recs = harness.reportRecords();
        // Five heading records come before the single row, which is therefore at index 5.
        ASSERT_EQ(recs.size(), 6u);
        ASSERT_EQ(recs[5].size(), 77u);
        // Both fields are ten characters wide, and the phase field ends the 77-character row.
        // Comparing whole fields also checks the padding.
        EXPECT_EQ(recs[5].substr(16, 10), c.realField);
        EXPECT_EQ(recs[5].substr(67, 10), c.phaseField);
        // Printing must leave the stored current untouched, even where a substitute real part was
        // used for the phase. This has to be checked before the next call changes the model.
        EXPECT_EQ(floatBits(model->pulseCurrent(1).re), floatBits(c.current.re));
        replaceZeroRealParts(*model);
        const float storedRe = c.current.re == 0.0f ? 1.0E-10f : c.current.re;
        EXPECT_EQ(floatBits(model->pulseCurrent(1).re), floatBits(storedRe));
        // Comparing bits catches a lost sign on the -0.0 imaginary part, which an ordinary float
        // comparison would treat as equal to +0.0.
        EXPECT_EQ(floatBits(model->pulseCurrent(1).im), floatBits(c.current.im));
    }
}

// Only an upper-case "N" suppresses the table.
TEST(CurrentTable, OnlyUpperCaseNSuppressesTheTable) {
    struct Case {
        char answer;
        size_t records;
    };
    // Eight records are the five heading records plus one row for each of the three pulses;
    // suppression removes the heading as well.
    const Case cases[] = {{'Y', 8}, {'n', 8}, {' ', 8}, {'y', 8}, {'N', 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        auto model = antenna({{0.0f, 0.25f}, {0.5f, 0.0f}, {0.25f, 0.25f}}, {});
        model->currentPrintoutAnswer = c.answer;
        testing::DialogueHarness harness;
        reportCurrents(*model, harness.dialogue);
        EXPECT_EQ(harness.reportRecords().size(), c.records);
    }
}

// ---------------------------------------------------------------- singular matrix

TEST(SingularMatrix, NoticeGoesToTheConsoleAndToTheReport) {
    auto model = testing::freshModel();
    testing::DialogueHarness harness;
    reportSingularMatrix(*model, harness.dialogue);
    const std::string notice =
        " *** Matrix is singular: no solution for this structure, frequency and loads ***";
    EXPECT_EQ(harness.reportRecords(), (Records{" ", notice}));
    // The console gets an empty line first, then the notice without the leading blank that the
    // report record keeps.
    EXPECT_EQ(harness.consoleText(), "\n" + notice.substr(1) + "\n");
}

}  // namespace
}  // namespace zantrix
