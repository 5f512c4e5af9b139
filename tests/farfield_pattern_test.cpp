/*
 * Small wire models with currents set by hand go through writePattern, and the report records are
 * compared with expected text. A section opens with five records (two blank ones, the title,
 * another blank one and the heading), so data rows start at index 5. Single-row cases use
 * onePulseModel, whose field can be worked out by hand; the grid case checks row order and printed
 * angles. The problem kind selects the title, the heading and whether the input power matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farfield/pattern.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::buildGeometry;
using testing::DialogueHarness;
using testing::freshModel;
using testing::setControl;

const std::string kAntennaTitle = std::string(28, ' ') + "*** Antenna Pattern Data ***";
const std::string kAntennaHeading =
    "   El Angle   Az Angle  H Gain (dB)  H Phase (deg)  V Gain (dB)  V Phase (deg)";
// The unit dBsm is longer than dB, so one blank fewer follows it and the columns line up with
// those of the antenna heading.
const std::string kScattererTitle = std::string(28, ' ') + "*** Radar Cross Section Data ***";
const std::string kScattererHeading =
    "   El Angle   Az Angle  H RCS (dBsm) H Phase (deg)  V RCS (dBsm) V Phase (deg)";

// Columns of a row "(4X,F5.1,6X,F5.1,6X,F8.3,5X,F6.1,8X,F8.3,6X,F6.1)".
struct Row {
    // Fields stay as text with their leading blanks, so comparisons cover the padding and the
    // missing zero before the decimal point as well as the value.
    std::string theta, phi, hLevel, hPhase, vLevel, vPhase;
};
Row splitRow(const std::string& r) {
    EXPECT_EQ(r.size(), 73u) << r;
    // The function returns a value, so a fatal ASSERT can't be used in it. Returning an empty Row
    // keeps substr from throwing on a short record, and the caller's comparisons then fail
    // normally.
    if (r.size() != 73u) return {};
    return Row{r.substr(4, 5),  r.substr(15, 5), r.substr(26, 8),
               r.substr(39, 6), r.substr(53, 8), r.substr(67, 6)};
}

// A z-directed wire of four segments of 0.05 m at a wavelength of 1 m; only
// its middle pulse, at the origin, carries current: (1, 1) A. Broadside the field is
// E-theta = -(k L) K (1 + j), E-phi = 0, which fixes the row by hand:
// P = 2 (k L K)^2 x norm.
std::unique_ptr<ModelState> onePulseModel(char kind, float inputPower) {
    auto model = freshModel();
    buildGeometry(*model, {testing::dipoleAlongZ(4, 0.1f, 0.001f)});
    setControl(*model, 299.8f, 1);
    model->problemKind = kind;
    model->inputPower = inputPower;
    // Four segments give three pulses, so number 2 is the middle one.
    model->pulseCurrent(2) = Complex{1.0f, 1.0f};
    model->zenithStart = 90.0f;
    model->zenithStep = 10.0f;
    model->zenithCount = 1;
    model->azimuthStart = 0.0f;
    model->azimuthStep = 10.0f;
    model->azimuthCount = 1;
    return model;
}

TEST(PatternSection, TitleHeadingAndRowByteForByte) {
    struct Case {
        char kind;
        float inputPower;
        const std::string* title;
        const std::string* heading;
        const char* vLevel;  // 4.343 ln P from the hand formula
    };
    // With k L = 0.31416 and K = 29.979, 2 (k L K)^2 is about 177.4. For an antenna the norm is
    // 0.016678 over the input power: at 1 W, P = 2.959 and the level is 4.711; a quarter of the
    // power multiplies P by four and adds 6.021. The scatterer's 33.482 corresponds to a norm of 4
    // pi.
    const Case cases[] = {
        {'A', 1.0f, &kAntennaTitle, &kAntennaHeading, "   4.711"},
        {'A', 0.25f, &kAntennaTitle, &kAntennaHeading, "  10.732"},
        {'S', 0.0f, &kScattererTitle, &kScattererHeading, "  33.482"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.inputPower);
        auto model = onePulseModel(c.kind, c.inputPower);
        DialogueHarness harness;
        writePattern(*model, harness.dialogue);

        // E-phi is zero, hence the floor of -999.000 with phase .0. E-theta is a negative multiple
        // of 1 + j, which lies in the third quadrant, hence -135.0.
        const std::vector<std::string> expected = {
            "  ",
            "  ",
            *c.title,
            "  ",
            *c.heading,
            std::string("     90.0") + "      " + "   .0" + "      " + "-999.000" + "     " +
                "    .0" + "        " + c.vLevel + "      " + "-135.0",
        };
        EXPECT_EQ(harness.reportRecords(), expected);
        EXPECT_EQ(harness.consoleText(), "");
        // The records are compared without their line ends, so the end of the last one is checked
        // on the raw text.
        EXPECT_EQ(harness.reportText().back(), '\n');
    }
}

// A z-directed wire over a grid: rows azimuth by azimuth, the angles the
// accumulated single-precision sums (0.05 + 0.1 + ... drifts off the decimal
// values, so two rows print .3 and none prints .5), and E-phi zero everywhere.
TEST(PatternSection, GridRowsComeAzimuthByAzimuthWithAccumulatedAngles) {
    auto model = freshModel();
    buildGeometry(*model, {testing::dipoleAlongZ(8, 0.25f, 0.001f)});
    setControl(*model, 299.8f, 1);
    model->problemKind = 'A';
    model->inputPower = 0.5f;
    for (int n = 1; n <= model->pulseCount; ++n)
        model->pulseCurrent(n) = Complex{0.01f * float(n), 0.02f};
    // Starting at 0.05 puts each angle on a rounding tie of the one-decimal format, so the tiny
    // error of the running sum decides the digit: the third angle, near 0.25, and the fourth, near
    // 0.35, both print .3. Computing the angles another way could change these digits. It also
    // keeps off the wire's axis, where E-theta would vanish.
    model->zenithStart = 0.05f;
    model->zenithStep = 0.1f;
    model->zenithCount = 12;
    model->azimuthStart = -90.0f;
    model->azimuthStep = 33.3f;
    model->azimuthCount = 3;
    DialogueHarness harness;
    writePattern(*model, harness.dialogue);

    const char* zenith[] = {"   .1", "   .2", "   .3", "   .3", "   .4", "   .6",
                            "   .7", "   .8", "   .9", "  1.0", "  1.1", "  1.2"};
    const char* azimuth[] = {"-90.0", "-56.7", "-23.4"};
    const std::vector<std::string> recs = harness.reportRecords();
    // Fatal, because the loops below index the records directly.
    ASSERT_EQ(recs.size(), 5u + 36u);
    for (int ia = 0; ia < 3; ++ia) {
        for (int iz = 0; iz < 12; ++iz) {
            SCOPED_TRACE(::testing::Message() << "azimuth " << ia << " zenith " << iz);
            // Zenith runs fastest: azimuth 1 with zenith 2 is record 5 + 12 + 2 = 19, showing
            // -56.7 and .3.
            const Row row = splitRow(recs[static_cast<size_t>(5 + 12 * ia + iz)]);
            EXPECT_EQ(row.theta, zenith[iz]);
            EXPECT_EQ(row.phi, azimuth[ia]);
            EXPECT_EQ(row.hLevel, "-999.000");
            EXPECT_EQ(row.hPhase, "    .0");
            EXPECT_NE(row.vLevel, "-999.000");
        }
    }
}

TEST(PatternSection, AntennaWithoutFedPowerHasNoGainRows) {
    // Minus zero and a negative power count as no fed power too. The title and heading still
    // appear, but one sentence stands in place of the 5 x 4 = 20 rows.
    for (float power : {0.0f, -0.0f, -2.5f}) {
        SCOPED_TRACE(power);
        auto model = onePulseModel('A', power);
        model->zenithCount = 5;
        model->azimuthCount = 4;
        DialogueHarness harness;
        writePattern(*model, harness.dialogue);

        const std::vector<std::string> expected = {
            "  ",
            "  ",
            kAntennaTitle,
            "  ",
            kAntennaHeading,
            " Gain undefined: no power is fed to the antenna (input power is not above zero)."};
        EXPECT_EQ(harness.reportRecords(), expected);
    }
}

// A scatterer needs no input power: its rows are written whatever it holds.
TEST(PatternSection, ScattererIgnoresInputPower) {
    // A power of -1 would suppress an antenna's rows; here the level equals that of the scatterer
    // case with zero power above.
    auto model = onePulseModel('S', -1.0f);
    DialogueHarness harness;
    writePattern(*model, harness.dialogue);
    const std::vector<std::string> recs = harness.reportRecords();
    ASSERT_EQ(recs.size(), 6u);
    EXPECT_EQ(splitRow(recs[5]).vLevel, "  33.482");
}

}  // namespace
}  // namespace zantrix
