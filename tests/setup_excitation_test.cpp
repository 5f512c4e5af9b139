#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "setup/excitation.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::countOf;

using testing::buildGeometry;
using testing::DialogueHarness;
using testing::freshModel;
using testing::setControl;
using testing::TypedWire;

const char* const kAntennaLine =
    " **Wire Structure Treated as Antenna with Voltage Excitations Specified Below**";
const char* const kScattererLine =
    " ***Wire Structure Treated as Scatterer with Unity Plane Wave Incident (1 v/m)***";

// A nine-pulse dipole at one wavelength of 1 m in free space.
std::unique_ptr<ModelState> dipoleModel() {
    auto model = freshModel();
    buildGeometry(*model, {testing::dipoleAlongZ(10, 0.25f, 0.001f)});
    setControl(*model, 299.8f, 1);
    return model;
}

// ---- problem kind --------------------------------------------------------

TEST(ProblemKind, OnlyAnUpperCaseFirstCharacterAOrSIsAccepted) {
    struct Case {
        const char* typed;
        char kind;
        size_t prompts;
        const char* kindLine;
    };
    const Case cases[] = {
        {"a\ns\n A\n\nAntenna\n0\n", 'A', 5, kAntennaLine},
        {"S\n0,0\n0\n", 'S', 1, kScattererLine},
        {"x\nScatterer\n0,0\n0\n", 'S', 2, kScattererLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto model = freshModel();  // no pulses: an empty source table either way
        setControl(*model, 299.8f, 1);
        DialogueHarness h(c.typed);
        askProblemKind(*model, h.dialogue);
        EXPECT_EQ(model->problemKind, c.kind);
        EXPECT_EQ(countOf(h.consoleText(), "Antenna or Scattering Problem (A/S)? "), c.prompts);
        const std::vector<std::string> recs = h.reportRecords();
        ASSERT_GE(recs.size(), 2u);
        EXPECT_EQ(recs[0], " ");
        EXPECT_EQ(recs[1], c.kindLine);
        EXPECT_EQ(model->sourceCount, 0);
    }
}

// ---- voltage sources -----------------------------------------------------

TEST(VoltageSources, ReportLinesAndStoredVoltages) {
    auto model = dipoleModel();
    DialogueHarness h("3\n5, 1, 90\n1, 2.25, -45\n9, 100, 180.5\n");
    readVoltageSources(*model, h.dialogue);
    EXPECT_EQ(h.reportRecords(), (std::vector<std::string>{
                                     " ",
                                     " Number of excitations:   3",
                                     " Pulse number, voltage, phase (deg):   5,  1.0,   90.000",
                                     " Pulse number, voltage, phase (deg):   1,  2.3,  -45.000",
                                     " Pulse number, voltage, phase (deg):   9,100.0,  180.500",
                                 }));
    ASSERT_EQ(model->sourceCount, 3);
    EXPECT_EQ(model->sourcePulse(1), 5);
    EXPECT_EQ(model->sourcePulse(2), 1);
    EXPECT_EQ(model->sourcePulse(3), 9);
    // Phase 90: the sine of the single-precision right angle is 1, its cosine
    // a small non-zero number.
    EXPECT_EQ(model->sourceVoltage(1).im, 1.0f);
    EXPECT_NE(model->sourceVoltage(1).re, 0.0f);
    EXPECT_FLOAT_EQ(model->sourceVoltage(1).re, -4.3711388e-8f);
    EXPECT_FLOAT_EQ(model->sourceVoltage(2).re, 2.25f * static_cast<float>(std::sqrt(0.5)));
    EXPECT_FLOAT_EQ(model->sourceVoltage(2).im, -2.25f * static_cast<float>(std::sqrt(0.5)));
    EXPECT_NEAR(model->sourceVoltage(3).re, 100.0 * std::cos(180.5 * M_PI / 180.0), 1e-4);
    EXPECT_NEAR(model->sourceVoltage(3).im, 100.0 * std::sin(180.5 * M_PI / 180.0), 1e-4);
}

// ---- plane wave ----------------------------------------------------------

TEST(PlaneWave, QuestionsAreWholeRecordsAndTheAnglesAreReported) {
    auto model = dipoleModel();
    DialogueHarness h("45, 30.5\n90\n");
    buildPlaneWaveExcitation(*model, h.dialogue);
    EXPECT_EQ(h.consoleText(),
              " Polar & Azimuth Angles of Incoming Plane Wave       (Theta, Phi: deg)?\n"
              " Angle of Incident Polarization Vector               (0/90 deg = Vert./Hori. "
              "Po\nl.)?\n");
    EXPECT_EQ(h.reportRecords(),
              (std::vector<std::string>{
                  " Polar & Azimuth Angles of Incoming Plane Wave:          Theta = 45.00 deg; "
                  "Phi =   30.50 deg",
                  " Incident Polarization Vector Rotation from Vertical =  90.00 deg",
              }));
    EXPECT_EQ(model->sourceCount, 9);
    EXPECT_EQ(model->incidenceTheta, 45.0f);
    EXPECT_EQ(model->incidencePhi, 30.5f);
    EXPECT_EQ(model->polarisationAngle, 90.0f);
}

void setAngles(ModelState& model, float theta, float phi, float psi) {
    model.incidenceTheta = theta;
    model.incidencePhi = phi;
    model.polarisationAngle = psi;
}

// Broadside incidence from the zenith, polarised along x, on a +x wire at
// height z. In free space every interior pulse gets delta (cos kz - j sin kz);
// over ground the reflected wave, phased at -z and reversed, turns this into
// -2j delta sin kz.
TEST(PlaneWave, ZenithIncidenceOnAnXWireAtHeight) {
    const float height = 0.3f;
    const double kz = 2.0 * M_PI * height;
    struct Case {
        int16_t environment;
        double re, im;
    };
    const Case cases[] = {
        {1, 0.25 * std::cos(kz), -0.25 * std::sin(kz)},
        {2, 0.0, -0.5 * std::sin(kz)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        auto model = freshModel();
        buildGeometry(*model, {TypedWire{4, {0.0f, 0.0f, height}, {1.0f, 0.0f, height}, 0.001f}});
        setControl(*model, 299.8f, c.environment);
        setAngles(*model, 0.0f, 0.0f, 0.0f);
        computePlaneWaveRightHandSide(*model);

        ASSERT_EQ(model->sourceCount, 3);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(model->sourcePulse(i), i);
            EXPECT_NEAR(model->sourceVoltage(i).re, c.re, 1e-7);
            EXPECT_NEAR(model->sourceVoltage(i).im, c.im, 1e-7);
        }
    }
}

// A wire reversed against the one it joins: the signed halves keep the
// junction pulse in step with the wire's own pulses.
TEST(PlaneWave, JunctionPulseFollowsTheSignOfItsHalves) {
    const float height = 0.3f;
    auto model = freshModel();
    buildGeometry(*model,
                  {TypedWire{4, {0.0f, 0.0f, height}, {1.0f, 0.0f, height}, 0.001f},
                   TypedWire{4, {0.0f, 0.0f, height}, {-1.0f, 0.0f, height}, 0.001f, -1, 0}});
    ASSERT_EQ(model->pulseWire(4, 1), -1);
    ASSERT_EQ(model->pulseWire(4, 2), 2);
    setControl(*model, 299.8f, 1);
    setAngles(*model, 0.0f, 0.0f, 0.0f);
    computePlaneWaveRightHandSide(*model);
    EXPECT_EQ(floatBits(model->sourceVoltage(4).re), floatBits(model->sourceVoltage(5).re));
    EXPECT_EQ(floatBits(model->sourceVoltage(4).im), floatBits(model->sourceVoltage(5).im));
    EXPECT_FLOAT_EQ(model->sourceVoltage(4).re, -model->sourceVoltage(1).re);
    EXPECT_FLOAT_EQ(model->sourceVoltage(4).im, -model->sourceVoltage(1).im);
}

// A horizontal wire lying in the ground plane: the reflected wave cancels the
// direct wave, while in free space the same wire is lit.
TEST(PlaneWave, HorizontalWireInTheGroundPlaneReceivesNothing) {
    auto model = freshModel();
    buildGeometry(*model, {TypedWire{6, {-0.5f, 0.0f, 0.0f}, {0.4f, 0.3f, 0.0f}, 0.001f}});
    setAngles(*model, 30.0f, 20.0f, 40.0f);

    setControl(*model, 299.8f, 1);
    computePlaneWaveRightHandSide(*model);
    for (int i = 1; i <= model->pulseCount; ++i)
        EXPECT_GT(std::hypot(model->sourceVoltage(i).re, model->sourceVoltage(i).im), 0.01f);

    setControl(*model, 299.8f, 2);
    computePlaneWaveRightHandSide(*model);
    ASSERT_EQ(model->sourceCount, 5);
    for (int i = 1; i <= model->pulseCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(model->sourceVoltage(i).re, 0.0f, 1e-7f);
        EXPECT_NEAR(model->sourceVoltage(i).im, 0.0f, 1e-7f);
    }
}

// A slanted wire grounded at its base: the base pulse takes the vertical
// field of the direct wave over a whole segment, with no horizontal part and
// nothing from the reflected wave; the pulses above it see both waves.
TEST(PlaneWave, GroundPulseTakesTheDirectVerticalFieldOnly) {
    auto model = freshModel();
    buildGeometry(*model, {TypedWire{5, {0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.4f}, 0.001f, -1, 0}});
    ASSERT_TRUE(isGroundPulse(*model, 1));
    setAngles(*model, 60.0f, 0.0f, 0.0f);

    setControl(*model, 299.8f, 1);
    computePlaneWaveRightHandSide(*model);
    const Complex freeBase = model->sourceVoltage(1);
    const Complex freeUpper = model->sourceVoltage(3);

    setControl(*model, 299.8f, 2);
    computePlaneWaveRightHandSide(*model);
    const Complex groundBase = model->sourceVoltage(1);

    // Direction cosine 0.8, field -sin 60 deg, segment 0.1 m, phase 0 at the
    // ground end.
    EXPECT_FLOAT_EQ(groundBase.re, static_cast<float>(0.8 * -std::sin(M_PI / 3.0) * 0.1));
    EXPECT_EQ(groundBase.im, 0.0f);
    EXPECT_EQ(floatBits(groundBase.re), floatBits(freeBase.re));
    EXPECT_GT(std::fabs(model->sourceVoltage(3).re - freeUpper.re) +
                  std::fabs(model->sourceVoltage(3).im - freeUpper.im),
              1e-3f);
}

TEST(PlaneWave, VerticalMonopoleBaseOverGround) {
    auto model = freshModel();
    buildGeometry(*model, {testing::monopoleOnGround(4, 0.25f, 0.001f)});
    setControl(*model, 299.8f, 2);
    setAngles(*model, 90.0f, 0.0f, 0.0f);  // grazing incidence, vertical field -1
    computePlaneWaveRightHandSide(*model);
    EXPECT_EQ(model->sourceVoltage(1).re, -model->segmentLength(1));
    EXPECT_EQ(model->sourceVoltage(1).im, 0.0f);
}

}  // namespace
}  // namespace zantrix
