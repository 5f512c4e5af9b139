// A scatterer over a real ground: the plane wave and its reflection from the
// ground, weighted by the Fresnel coefficients at the incidence angle, as the
// right-hand side, in the precise arithmetic. Against nec2c GN 0 with an EX 1
// plane wave on the decks tests/fixtures/ground/scatterer_{free,average}.nec
// (run as `nec2c -i deck.nec -o deck.out`), the same structure in free space
// separating the difference of the pulse basis from that of the ground.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "app/engine.h"
#include "tests/program_runs.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A NEC plane wave (EX 1: theta, phi, eta) and nec2c's current on the
// centre segment (11 of 21) of the wire in free space and over average soil.
struct LitWire {
    double theta, phi, eta;
    std::complex<double> necFree, necAverage;
};

const LitWire kWaves[] = {
    // In the plane of incidence (eta 0): R_v alone.
    {40, 30, 0, {1.4103E-03, 1.6419E-03}, {1.5878E-03, 2.1707E-03}},
    // Across it (eta 90): the wire along x sees both parts, R_h and R_v.
    {40, 30, 90, {-1.0629E-03, -1.2375E-03}, {-1.2995E-03, -1.8478E-03}},
    // Oblique, from the other side.
    {20, 150, 45, {-1.2035E-03, -2.9750E-03}, {-2.1110E-03, -3.5939E-03}},
    // Half in the plane, half across it: along the wire the two nearly
    // cancel, and the ground lowers the current.
    {40, 30, 45, {2.4564E-04, 2.8598E-04}, {2.0392E-04, 2.2827E-04}},
};

// The program's wave for NEC's (theta, phi, eta): arriving from
// (180 - theta, phi + 180), its polarisation angle -eta.
PlaneWave programWaveOf(double theta, double phi, double eta) {
    return PlaneWave{180.0 - theta, std::fmod(phi + 180.0, 360.0), eta == 0.0 ? 0.0 : -eta};
}

// A half-wave wire along x, 0.3 m over the ground at 1 m wavelength, 20
// segments (the centre on pulse 10), lit by `wave`, with a pattern above
// the horizon.
Model litWire(const PlaneWave& wave, Environment environment) {
    Model m;
    ModelWire w;
    w.segments = 20;
    w.endOne = {-0.25, 0, 0.3};
    w.endTwo = {0.25, 0, 0.3};
    w.radius = 0.001;
    m.wires.push_back(w);
    m.environment = environment;
    m.frequenciesMhz = {299.8};
    m.problem = Model::Problem::Scatterer;
    m.wave = wave;
    m.patterns.push_back(PatternRequest{{0, 15, 6}, {0, 45, 8}});
    return m;
}

Environment realGround(double permittivity, double conductivity) {
    Environment e;
    e.kind = Environment::Kind::RealGround;
    e.relativePermittivity = permittivity;
    e.conductivity = conductivity;
    return e;
}

Environment ofKind(Environment::Kind kind) {
    Environment e;
    e.kind = kind;
    return e;
}

FrequencyResult solved(const Model& m) {
    const ModelResult r = analyseModel(m);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frequencies.size(), 1u);
    return r.ok && r.frequencies.size() == 1 ? r.frequencies[0] : FrequencyResult{};
}

// Half a unit of the last digit the report prints: a current part has five
// significant digits (1P,E11.4), a level three decimals of a dB. Two values
// that close print alike but where a rounding boundary lies between them.
double halfPrintedUnit(double current) {
    if (current == 0.0) return 0.0;
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(current))) - 4.0);
}
constexpr double kHalfPrintedDb = 0.0005;

// The limits of the ground: the constants of free space reflect nothing,
// and a conductivity of 1E12 S/m reflects as a perfect ground, every pulse
// current and every level of the radar cross section within half a unit of
// its last printed digit.
TEST(ScattererOverRealGround, ItsLimitsAreFreeSpaceAndPerfectGround) {
    const struct {
        const char* name;
        Environment ground, limit;
    } kLimits[] = {
        {"free-space constants", realGround(1.0, 0.0), ofKind(Environment::Kind::FreeSpace)},
        {"1E12 S/m", realGround(13.0, 1e12), ofKind(Environment::Kind::PerfectGround)},
    };
    for (const auto& limit : kLimits) {
        for (const LitWire& lit : kWaves) {
            const PlaneWave wave = programWaveOf(lit.theta, lit.phi, lit.eta);
            const FrequencyResult over = solved(litWire(wave, limit.ground));
            const FrequencyResult expected = solved(litWire(wave, limit.limit));
            SCOPED_TRACE(std::string(limit.name) + ", NEC theta " + std::to_string(lit.theta) +
                         " eta " + std::to_string(lit.eta));
            ASSERT_EQ(over.pulseCurrents.size(), 19u);
            ASSERT_EQ(over.pulseCurrents.size(), expected.pulseCurrents.size());
            for (size_t k = 0; k < over.pulseCurrents.size(); ++k) {
                const std::complex<double> a = over.pulseCurrents[k], b = expected.pulseCurrents[k];
                EXPECT_NEAR(a.real(), b.real(), halfPrintedUnit(b.real())) << "pulse " << k + 1;
                EXPECT_NEAR(a.imag(), b.imag(), halfPrintedUnit(b.imag())) << "pulse " << k + 1;
            }
            ASSERT_EQ(over.patterns.size(), 1u);
            ASSERT_EQ(over.patterns[0].size(), expected.patterns[0].size());
            for (size_t k = 0; k < over.patterns[0].size(); ++k) {
                const PatternSample& a = over.patterns[0][k];
                const PatternSample& b = expected.patterns[0][k];
                // The horizon itself is the ground's: its field is the
                // surface's, not free space's.
                if (a.zenith >= 90.0) continue;
                EXPECT_NEAR(a.vertical, b.vertical, kHalfPrintedDb) << a.zenith << " " << a.azimuth;
                EXPECT_NEAR(a.horizontal, b.horizontal, kHalfPrintedDb)
                    << a.zenith << " " << a.azimuth;
            }
        }
    }
}

// Against nec2c GN 0 (the currents of its three runs): the change the ground makes to the centre
// current (its ratio to the same wire's in free space, in each program) agrees within 1.5 % and 1.5
// degrees. The pulse basis alone puts the free-space currents 4 % and 3 degrees apart; the ratios
// agree within 0.6 % and 0.5 degrees. A reflection weighted by R_v alone (without the part across
// the plane of incidence) is 10 % off for the wave across it, and a perfect reflection 17 %.
TEST(ScattererOverRealGround, TheGroundChangesTheCurrentAsInTheReference) {
    for (const LitWire& lit : kWaves) {
        const PlaneWave wave = programWaveOf(lit.theta, lit.phi, lit.eta);
        const FrequencyResult free = solved(litWire(wave, ofKind(Environment::Kind::FreeSpace)));
        const FrequencyResult soil = solved(litWire(wave, realGround(13.0, 0.005)));
        ASSERT_EQ(free.pulseCurrents.size(), 19u);
        ASSERT_EQ(soil.pulseCurrents.size(), 19u);
        const std::complex<double> ours = soil.pulseCurrents[9] / free.pulseCurrents[9];
        const std::complex<double> nec = lit.necAverage / lit.necFree;
        SCOPED_TRACE("NEC theta " + std::to_string(lit.theta) + " phi " + std::to_string(lit.phi) +
                     " eta " + std::to_string(lit.eta));
        EXPECT_NEAR(std::abs(ours) / std::abs(nec), 1.0, 0.015);
        EXPECT_NEAR(std::arg(ours / nec) * 180.0 / kPi, 0.0, 1.5);
        // The method's own difference, for scale: the same wire in free space.
        EXPECT_NEAR(std::abs(free.pulseCurrents[9]) / std::abs(lit.necFree), 1.0, 0.06);
    }
}

// The radar cross section of the first wave (NEC theta 40, phi 30, eta 0)
// seen at zenith 10, 40 and 70 degrees, azimuth 30 (nec2c's RP of the first
// run, dB over a square wavelength: dBsm at 1 m): the ground raises each
// component by what nec2c's does within 0.2 dB (it agrees within 0.05 dB);
// the levels themselves lie within 0.5 dB.
TEST(ScattererOverRealGround, TheGroundChangesTheCrossSectionAsInTheReference) {
    const struct {
        double zenith;
        double freeV, freeH, soilV, soilH;  // nec2c, dB
    } kDirections[] = {{10, -7.85, -12.49, -2.43, -7.01},
                       {40, -10.59, -13.05, -5.38, -6.89},
                       {70, -18.34, -13.79, -16.62, -11.01}};
    const PlaneWave wave = programWaveOf(kWaves[0].theta, kWaves[0].phi, kWaves[0].eta);
    Model freeWire = litWire(wave, ofKind(Environment::Kind::FreeSpace));
    Model soilWire = litWire(wave, realGround(13.0, 0.005));
    for (Model* m : {&freeWire, &soilWire}) m->patterns = {PatternRequest{{10, 30, 3}, {30, 0, 1}}};
    const FrequencyResult free = solved(freeWire);
    const FrequencyResult soil = solved(soilWire);
    ASSERT_EQ(free.patterns.size(), 1u);
    ASSERT_EQ(soil.patterns.size(), 1u);
    ASSERT_EQ(free.patterns[0].size(), 3u);
    ASSERT_EQ(soil.patterns[0].size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const auto& d = kDirections[k];
        const PatternSample& f = free.patterns[0][k];
        const PatternSample& g = soil.patterns[0][k];
        SCOPED_TRACE("zenith " + std::to_string(d.zenith));
        EXPECT_EQ(g.zenith, d.zenith);
        EXPECT_NEAR(g.vertical - f.vertical, d.soilV - d.freeV, 0.2);
        EXPECT_NEAR(g.horizontal - f.horizontal, d.soilH - d.freeH, 0.2);
        EXPECT_NEAR(g.vertical, d.soilV, 0.5);
        EXPECT_NEAR(g.horizontal, d.soilH, 0.5);
    }
}

// Over a real ground the wave must travel down onto it: a wave leaving the
// ground is refused by the engine and, in the dialogue, refused and asked
// again; grazing incidence (90 degrees) is taken.
TEST(ScattererOverRealGround, AWaveLeavingTheGroundIsRefused) {
    const struct {
        double theta;
        bool refused;
    } kAngles[] = {{0, true},   {89.9, true}, {90, false}, {135, false}, {180, false},
                   {-30, true}, {270, false}, {300, true}, {-135, false}};
    for (const auto& a : kAngles) {
        const ModelResult r =
            analyseModel(litWire(PlaneWave{a.theta, 0, 0}, realGround(13.0, 0.005)));
        EXPECT_EQ(r.ok, !a.refused) << a.theta << ": " << r.error;
        if (a.refused) {
            EXPECT_NE(r.error.find("Refused: over a real ground the plane wave travels down"),
                      std::string::npos)
                << r.error;
        }
    }
    // Free space and a perfect ground take any direction.
    for (const Environment::Kind kind :
         {Environment::Kind::FreeSpace, Environment::Kind::PerfectGround})
        EXPECT_TRUE(analyseModel(litWire(PlaneWave{30, 0, 0}, ofKind(kind))).ok);

    const std::string answers =
        "1\n20\n-0.25 0 0.3\n0\n0.25 0 0.3\n0\n0.001\nN\n299.8\n3\n13 0.005\nS\n30 0\n150 0\n0\n"
        "Y\nN\n0\n\nN\nN\nN\n";
    const testing::ProgramRun run =
        testing::runInProcess(answers, testing::fixedClock(), Arithmetic::Precise);
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find("Refused: over a real ground the plane wave travels down onto it"),
              std::string::npos)
        << run.console;
    EXPECT_NE(run.report.find("Theta =150.00 deg"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("Scatterer with Unity Plane Wave"), std::string::npos);
}

}  // namespace
}  // namespace zantrix
