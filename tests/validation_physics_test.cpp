// Physical validation of the whole numeric chain: geometry, excitation,
// loads, assembly, inversion, currents, source data and far field, checked
// against what antenna and scattering theory say, at 299.8 MHz (a wavelength
// of 1 m, so lengths are in wavelengths and dBsm are dB over a square
// wavelength).

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "farfield/far_field.h"
#include "matrix/assembly.h"
#include "setup/excitation.h"
#include "setup/loads.h"
#include "solution/linear_solver.h"
#include "solution/source_values.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::buildGeometry;
using testing::DialogueHarness;
using testing::dipoleAlongZ;
using testing::freshModel;
using testing::monopoleOnGround;
using testing::setControl;
using testing::TypedWire;
using Cx = std::complex<double>;

constexpr float kMhz = 299.8f;     // wavelength 1 m
constexpr float kRadius = 0.001f;  // a thousandth of a wavelength
constexpr float kQuarterWave = 0.25f;
constexpr int16_t kFreeSpace = 1;
constexpr int16_t kGround = 2;
const double kPi = std::acos(-1.0);

Cx current(const ModelState& model, int pulse) {
    return Cx(model.pulseCurrent(pulse).re, model.pulseCurrent(pulse).im);
}

// Solves the structure as the run does after the dialogue: 1 V on one pulse,
// the loads typed as the load dialogue takes them, assembly, loads,
// inversion, currents and the source data (which sets the input power).
std::unique_ptr<ModelState> solveAntenna(const std::vector<TypedWire>& wires, int16_t environment,
                                         int16_t sourcePulse,
                                         const std::string& loadAnswers = "0\n") {
    auto model = freshModel();
    buildGeometry(*model, wires);
    setControl(*model, kMhz, environment);
    model->problemKind = 'A';
    model->sourceCount = 1;
    model->sourcePulse(1) = sourcePulse;
    model->sourceVoltage(1) = Complex{1.0f, 0.0f};
    DialogueHarness loads(loadAnswers);
    readLoads(*model, loads.dialogue);
    assembleMatrix(*model);
    model->matrixSolved = 1;
    addLoads(*model);
    if (!invertMatrix(*model)) ADD_FAILURE() << "the loaded matrix of the antenna is singular";
    computeCurrents(*model);
    computeInputPower(*model);
    return model;
}

// The input impedance as the source report forms it: the typed source
// voltage over the current of its pulse.
Cx inputImpedance(const ModelState& model) {
    const Cx v(model.sourceVoltage(1).re, model.sourceVoltage(1).im);
    return v / current(model, model.sourcePulse(1));
}

float gainNorm(const ModelState& model) { return S(X(0.016678f) / X(model.inputPower)); }

// Gain in dB of the vertical (E-theta) component, as the pattern prints it.
double verticalGainDb(const ModelState& model, float theta, float phi) {
    const FarField field = farFieldAt(model, theta, phi);
    return componentLevel(field.eTheta, gainNorm(model), model.degToRad).level;
}

// The power gain of both components, averaged over the sphere (or, over
// ground, the upper half-space, normalised to the whole sphere): the power
// radiated over the input power. Midpoint rule, 2 degrees in zenith and
// 10 in azimuth; the levels are turned back into powers exactly as the
// pattern formed them (4.343 ln P).
double radiatedOverInputPower(const ModelState& model, bool upperHalfOnly) {
    const int zenithSteps = upperHalfOnly ? 45 : 90;
    const int azimuthSteps = 36;
    const float norm = gainNorm(model);
    double sum = 0.0;
    for (int i = 0; i < zenithSteps; ++i) {
        const double theta = (i + 0.5) * 2.0;
        const double ring =
            std::sin(theta * kPi / 180.0) * (2.0 * kPi / 180.0) * (2.0 * kPi / azimuthSteps);
        for (int j = 0; j < azimuthSteps; ++j) {
            const double phi = (j + 0.5) * 360.0 / azimuthSteps;
            const FarField f = farFieldAt(model, float(theta), float(phi));
            const double h = std::exp(componentLevel(f.ePhi, norm, model.degToRad).level / 4.343);
            const double v = std::exp(componentLevel(f.eTheta, norm, model.degToRad).level / 4.343);
            sum += (h + v) * ring;
        }
    }
    return sum / (4.0 * kPi);
}

// The broadside backscatter cross section, in square wavelengths, of a wire
// along z lit broadside by the plane wave polarised along it.
double broadsideBackscatter(float length, int16_t segments) {
    auto model = freshModel();
    buildGeometry(*model, {dipoleAlongZ(segments, length / 2.0f, kRadius)});
    setControl(*model, kMhz, kFreeSpace);
    model->problemKind = 'S';
    model->incidenceTheta = 90.0f;
    model->incidencePhi = 0.0f;
    model->polarisationAngle = 0.0f;
    computePlaneWaveRightHandSide(*model);
    assembleMatrix(*model);
    model->matrixSolved = 1;
    addLoads(*model);
    if (!invertMatrix(*model)) ADD_FAILURE() << "the matrix of the scatterer is singular";
    computeCurrents(*model);
    const float rcsNorm = S(X(model->pi) * X(4.0f));
    const FarField back = farFieldAt(*model, 90.0f, 0.0f);
    const double dbsm = componentLevel(back.eTheta, rcsNorm, model->degToRad).level;
    return std::pow(10.0, dbsm / 10.0);
}

// ------------------------------------------------------------ dipole

// Thin-dipole theory gives 73 + j42.5 ohms for a vanishing radius; for a
// radius of a thousandth of a wavelength the resistance rises into the 80s
// and the reactance lies near 40-45 ohms. The pulse method approaches its
// value from below (about 81 + j39 at 10 segments, 85 + j43 at 40).
constexpr double kDipoleResistanceLow = 78.0;
constexpr double kDipoleResistanceHigh = 90.0;
constexpr double kDipoleReactanceLow = 35.0;
constexpr double kDipoleReactanceHigh = 50.0;
// A doubling of the segments moves the impedance by a few per cent of
// |Z| at most (measured 3.1 and 2.6 ohms); a fault in a matrix term moves it
// by far more.
constexpr double kLargestStepOhms = 4.0;
// The pulse solution converges slowly at the feed: from 10 to 20 to 40
// segments the resistance change falls from 2.3 to 1.4 ohms (ratio 0.59);
// a ratio above 0.75 would mean it no longer settles.
constexpr double kResistanceStepRatio = 0.75;

TEST(HalfWaveDipole, InputImpedanceSettlesInTheRangeOfItsRadiusAsTheSegmentsGrow) {
    const int16_t counts[] = {10, 20, 40};
    std::vector<Cx> z;
    for (int16_t segments : counts) {
        auto model = solveAntenna({dipoleAlongZ(segments, kQuarterWave, kRadius)}, kFreeSpace,
                                  int16_t(segments / 2));
        z.push_back(inputImpedance(*model));
        SCOPED_TRACE(::testing::Message() << segments << " segments: " << z.back());
        EXPECT_GT(z.back().real(), kDipoleResistanceLow);
        EXPECT_LT(z.back().real(), kDipoleResistanceHigh);
        EXPECT_GT(z.back().imag(), kDipoleReactanceLow);
        EXPECT_LT(z.back().imag(), kDipoleReactanceHigh);
    }
    const Cx firstStep = z[1] - z[0];
    const Cx secondStep = z[2] - z[1];
    EXPECT_LT(std::abs(firstStep), kLargestStepOhms);
    EXPECT_LT(std::abs(secondStep), kLargestStepOhms);
    // The impedance as a whole and its resistance move less at each doubling.
    EXPECT_LT(std::abs(secondStep), std::abs(firstStep));
    EXPECT_LT(std::fabs(secondStep.real()), kResistanceStepRatio * std::fabs(firstStep.real()));
    // The reactance does not yet settle at these counts: it rises by about
    // 2 ohms per doubling (2.1 then 2.2). An accurate double-precision
    // solution of the same pulse equations drifts alike (2.1 then 2.4), so
    // this is the method's slow convergence at the feed, and only the
    // direction and size of the step are checked.
    EXPECT_GT(firstStep.imag(), 0.0);
    EXPECT_GT(secondStep.imag(), 0.0);
}

// ------------------------------------------------------------ monopole

// By images the monopole and its ground form the dipole, the base pulse
// being the dipole's centre pulse driven with twice the typed voltage: the
// same equations up to the image parts, which are integrated entry by entry
// with rule orders chosen from distances that sit on the rule thresholds
// (measured differences 0.02 to 0.24 per cent).
constexpr double kImageEquivalence = 0.005;
// 10 log 2 = 3.0103 dB: the image doubles the field at the horizon, the
// doubled source voltage halves the impedance and so doubles the power fed;
// the two models agree to a few thousandths of a dB (measured 3.0103).
constexpr double kImageGainDb = 0.01;
constexpr double kThreeDb = 3.0103;
// A half-wave dipole of this radius has a broadside gain within a few
// hundredths of a dB of the 2.15 dB of the sinusoidal current (measured
// 2.145 to 2.171).
constexpr double kDipoleGainDb = 2.15;
constexpr double kDipoleGainTolerance = 0.05;

TEST(MonopoleOnGround, HasHalfTheImpedanceAndThreeDecibelsMoreGainThanItsDipole) {
    for (int16_t segments : {5, 10, 20}) {
        SCOPED_TRACE(::testing::Message() << segments << " monopole segments");
        auto monopole =
            solveAntenna({monopoleOnGround(segments, kQuarterWave, kRadius)}, kGround, 1);
        auto dipole = solveAntenna({dipoleAlongZ(int16_t(2 * segments), kQuarterWave, kRadius)},
                                   kFreeSpace, segments);
        ASSERT_TRUE(isGroundPulse(*monopole, 1));

        const Cx zMonopole = inputImpedance(*monopole);
        const Cx zDipole = inputImpedance(*dipole);
        EXPECT_LT(std::abs(zMonopole - zDipole / 2.0), kImageEquivalence * std::abs(zMonopole))
            << zMonopole << " against " << zDipole;

        // The same typed volt drives twice the dipole's currents, pulse by
        // pulse up the wire.
        for (int k = 1; k <= monopole->pulseCount; ++k) {
            SCOPED_TRACE(k);
            const Cx onDipole = current(*dipole, segments + k - 1);
            EXPECT_LT(std::abs(current(*monopole, k) - 2.0 * onDipole),
                      kImageEquivalence * std::abs(2.0 * onDipole));
        }

        const double dipoleGain = verticalGainDb(*dipole, 90.0f, 0.0f);
        const double monopoleGain = verticalGainDb(*monopole, 90.0f, 30.0f);
        EXPECT_NEAR(dipoleGain, kDipoleGainDb, kDipoleGainTolerance);
        EXPECT_NEAR(monopoleGain - dipoleGain, kThreeDb, kImageGainDb);
    }
}

// ------------------------------------------------------------ reciprocity

// Z(m, n) and Z(n, m) of two wires of different segment length are not
// equal in this method: the field of one pulse is tested at points of the
// other while its own current is integrated, with the rule order chosen
// from the source interval. For these two wires the coupling entries differ
// by up to 0.74 per cent and the induced currents by 0.14 (free space) and
// 0.16 (ground) per cent; a sign or image fault in a coupling term gives
// errors of tens of per cent.
constexpr double kReciprocity = 0.005;

struct ReciprocityCase {
    const char* name;
    int16_t environment;
    float height;  // added to every z
};

TEST(Reciprocity, CurrentInducedOnEitherDipoleByASourceOnTheOtherIsTheSame) {
    const ReciprocityCase cases[] = {{"free space", kFreeSpace, 0.0f},
                                     {"over ground", kGround, 0.55f}};
    for (const ReciprocityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A half-wave dipole and a shorter, thicker one, tilted and set aside.
        const TypedWire first{
            10, {0.0f, 0.0f, c.height - 0.25f}, {0.0f, 0.0f, c.height + 0.25f}, kRadius};
        const TypedWire second{
            8, {0.3f, 0.1f, c.height - 0.05f}, {0.55f, 0.2f, c.height + 0.25f}, 0.002f};
        const int16_t firstCentre = 5;
        const int16_t secondCentre = 9 + 4;
        auto fromFirst = solveAntenna({first, second}, c.environment, firstCentre);
        auto fromSecond = solveAntenna({first, second}, c.environment, secondCentre);
        ASSERT_EQ(fromFirst->pulseCount, 16);

        const Cx onSecond = current(*fromFirst, secondCentre);
        const Cx onFirst = current(*fromSecond, firstCentre);
        EXPECT_GT(std::abs(onSecond), 1.0e-3);  // the dipoles are well coupled
        EXPECT_LT(std::abs(onSecond - onFirst), kReciprocity * std::abs(onSecond))
            << onSecond << " against " << onFirst;
    }
}

// ------------------------------------------------------------ power balance

// The power radiated by the pulse currents falls short of the input power
// less the load power by 0.07 to 0.18 per cent of the input power (0.29 at
// 10 segments): each pulse is tested along its length, not in the Galerkin
// sense, so the real part of the matrix is not exactly the radiation of the
// currents. The quadrature of the sphere adds less than 1e-4. A wrong
// normalisation, image, doubled voltage or load is off by a factor.
constexpr double kPowerBalance = 0.005;

struct PowerCase {
    const char* name;
    std::vector<TypedWire> wires;
    int16_t environment;
    int16_t sourcePulse;
    int16_t loadPulse;  // 0: lossless
    float loadOhms;
};

TEST(PowerBalance, RadiatedPowerIsTheInputPowerLessThePowerInTheLoad) {
    const TypedWire armOne{8, {-0.2f, 0.05f, -0.15f}, {0.0f, 0.0f, 0.0f}, kRadius};
    const TypedWire armTwo{8, {0.0f, 0.0f, 0.0f}, {0.15f, 0.2f, 0.1f}, kRadius, 1, 0};
    const PowerCase cases[] = {
        {"half-wave dipole", {dipoleAlongZ(20, kQuarterWave, kRadius)}, kFreeSpace, 10, 0, 0.0f},
        {"half-wave dipole, 50 ohms off centre",
         {dipoleAlongZ(20, kQuarterWave, kRadius)},
         kFreeSpace,
         10,
         15,
         50.0f},
        {"half-wave dipole, 100 ohms at the feed",
         {dipoleAlongZ(20, kQuarterWave, kRadius)},
         kFreeSpace,
         10,
         10,
         100.0f},
        {"bent, tilted dipole", {armOne, armTwo}, kFreeSpace, 8, 0, 0.0f},
        {"bent, tilted dipole, 30 ohms on one arm", {armOne, armTwo}, kFreeSpace, 8, 12, 30.0f},
        {"monopole on ground", {monopoleOnGround(10, kQuarterWave, kRadius)}, kGround, 1, 0, 0.0f},
        {"monopole on ground, 20 ohms at the base",
         {monopoleOnGround(10, kQuarterWave, kRadius)},
         kGround,
         1,
         1,
         20.0f},
    };
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string loads = c.loadPulse == 0 ? std::string("0\n")
                                                   : "1\n" + std::to_string(c.loadPulse) + ", " +
                                                         std::to_string(c.loadOhms) + ", 0\n";
        auto model = solveAntenna(c.wires, c.environment, c.sourcePulse, loads);
        ASSERT_GT(model->inputPower, 0.0f);
        const double absorbed =
            c.loadPulse == 0 ? 0.0 : 0.5 * std::norm(current(*model, c.loadPulse)) * c.loadOhms;
        const double expected = 1.0 - absorbed / model->inputPower;
        if (c.loadPulse != 0) {
            EXPECT_LT(expected, 0.95);  // the load takes a visible share
        }
        EXPECT_NEAR(radiatedOverInputPower(*model, c.environment == kGround), expected,
                    kPowerBalance);
    }
}

// ------------------------------------------------------------ scatterer

// A thin resonant wire has a broadside backscatter of 0.86 square
// wavelengths (its directivity 1.64 squared over pi). With 40 segments the
// method puts the resonance at 0.475 wavelength with a peak of 0.847, and
// gives 0.833 at 0.47; 0.04 covers that and the residual change with the
// segment count (0.822 at 20 segments, 0.838 at 70).
constexpr double kResonantCrossSection = 0.86;
constexpr double kCrossSectionTolerance = 0.04;
// The half-wave wire is detuned by its reactance of about 43 ohms on 85 and
// scatters about 0.63 square wavelengths; "clearly lower" is taken as at
// least a tenth of a square wavelength below the resonant wire.
constexpr double kDetunedDrop = 0.1;
constexpr int16_t kScattererSegments = 40;

TEST(ThinWireScatterer, BroadsideBackscatterPeaksNearResonanceAndFallsAtHalfAWavelength) {
    const double resonant = broadsideBackscatter(0.47f, kScattererSegments);
    const double halfWave = broadsideBackscatter(0.5f, kScattererSegments);
    EXPECT_NEAR(resonant, kResonantCrossSection, kCrossSectionTolerance);
    EXPECT_LT(halfWave, resonant - kDetunedDrop);

    // Scanning the length, the largest cross section lies a little under
    // half a wavelength and is the resonant value.
    double peak = 0.0;
    float peakLength = 0.0f;
    for (int step = 0; step <= 16; ++step) {
        const float length = 0.44f + 0.005f * float(step);
        const double sigma = broadsideBackscatter(length, kScattererSegments);
        if (sigma > peak) {
            peak = sigma;
            peakLength = length;
        }
    }
    EXPECT_GT(peakLength, 0.455f);
    EXPECT_LT(peakLength, 0.49f);
    EXPECT_NEAR(peak, kResonantCrossSection, kCrossSectionTolerance);
}

}  // namespace
}  // namespace zantrix
