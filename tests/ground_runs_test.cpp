// Real ground and lossy wires through the whole program: answers in, OUTPUT
// out, in the precise arithmetic, against figures of nec2c on the same
// structures (its decks are in tests/fixtures/ground, one per structure,
// run as `nec2c -i deck.nec -o deck.out`; GN 0 is the reflection-coefficient
// approximation that environment 3 computes).

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine.h"
#include "setup/wire_conductivity.h"
#include "tests/program_runs.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::countOf;

constexpr double kWavelength = 299.8 / 14.15;  // the program's wavelength at 14.15 MHz

std::string fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// The answers after the geometry: frequency, environment (with the ground's
// constants for 3), the sources, a pattern of zenith 0 to 90 by 1 degree at
// azimuth 0 and 90, no loads, the wires' conductivity and no changes.
std::string controlAndPattern(double mhz, int environment, const std::string& ground,
                              const std::string& sources, const std::string& conductivity = "") {
    std::string a = "N\n" + fixed(mhz) + "\n" + std::to_string(environment) + "\n";
    if (environment == 3) a += ground + "\n";
    a += "A\n" + sources + "N\nY\n0 1 91\n0 90 2\n0\n" + conductivity + "\nN\nN\nN\n";
    return a;
}

// The 20 m dipole of issue 22: 10.08 m of 1 mm wire along x at height h, 20
// segments, fed at its centre (pulse 10).
std::string horizontalDipole(double height, int environment, const std::string& ground) {
    const std::string h = fixed(height);
    return "1\n20\n-5.04 0 " + h + "\n0\n5.04 0 " + h + "\n0\n0.001\n" +
           controlAndPattern(14.15, environment, ground, "1\n10 1 0\n");
}

// A quarter-wave vertical whose base stands 3 m over the ground, with four
// horizontal quarter-wave radials from its base, 10 segments each; fed at
// the base on the four junction pulses in parallel (equal sources).
std::string verticalWithRadials(int environment, const std::string& ground) {
    const double q = kWavelength / 4;
    std::string a = "5\n10\n0 0 3\n0\n0 0 " + fixed(3 + q) + "\n0\n0.001\n";
    const double ends[4][2] = {{q, 0}, {0, q}, {-q, 0}, {0, -q}};
    for (const auto& e : ends)
        a += "10\n0 0 3\n-1\n" + fixed(e[0]) + " " + fixed(e[1]) + " 3\n0\n0.001\n";
    return a + controlAndPattern(14.15, environment, ground, "4\n10 1 0\n20 1 0\n30 1 0\n40 1 0\n");
}

// A vertical half-wave dipole (the 20 m dipole turned upright), its lower
// end a quarter wavelength over the ground.
std::string verticalDipole(int environment, const std::string& ground) {
    const double low = kWavelength / 4;
    return "1\n20\n0 0 " + fixed(low) + "\n0\n0 0 " + fixed(low + 10.08) + "\n0\n0.001\n" +
           controlAndPattern(14.15, environment, ground, "1\n10 1 0\n");
}

// Two such dipoles side by side, `separation` apart along y, a quarter
// wavelength over the ground, fed in phase at their centres (pulses 10 and
// 29). Their coupling runs across the plane of incidence, where the image
// is weighted by -R_h: a model that weighted it by R_v is 5 to 8 ohms off.
std::string sideBySide(double separation, int environment, const std::string& ground) {
    const std::string h = fixed(0.25 * kWavelength), y = fixed(separation);
    return "2\n20\n-5.04 0 " + h + "\n0\n5.04 0 " + h + "\n0\n0.001\n20\n-5.04 " + y + " " + h +
           "\n0\n5.04 " + y + " " + h + "\n0\n0.001\n" +
           controlAndPattern(14.15, environment, ground, "2\n10 1 0\n29 1 0\n");
}

struct Figures {
    std::complex<double> z;   // the first source's impedance
    double maxGain = -999;    // dBi, the power sum of both components
    double maxZenith = 0;     // where, degrees
    double efficiency = -1;   // the "Efficiency =" line, when written
    double averageGain = -1;  // the "Average gain =" line, when written
};

double numberAfter(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    return std::atof(report.c_str() + at + label.size());
}

Figures figuresOf(const testing::ProgramRun& run) {
    Figures f;
    const std::string& report = run.report;
    const size_t at = report.find("Impedance =");
    double re = 0, im = 0;
    if (at == std::string::npos ||
        std::sscanf(report.c_str() + at, "Impedance = %lf +j %lf", &re, &im) != 2)
        ADD_FAILURE() << "no impedance in the report\n" << run.console;
    f.z = {re, im};
    std::istringstream lines(report.substr(report.find("H Gain (dB)") + 1));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        double zenith, azimuth, h, hp, v, vp;
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf", &zenith, &azimuth, &h, &hp, &v,
                        &vp) != 6)
            break;
        const double total = 10 * std::log10(std::pow(10, h / 10) + std::pow(10, v / 10));
        if (total > f.maxGain) {
            f.maxGain = total;
            f.maxZenith = zenith;
        }
    }
    f.efficiency = numberAfter(report, " Efficiency =");
    f.averageGain = numberAfter(report, " Average gain =");
    return f;
}

Figures precise(const std::string& answers) {
    const testing::ProgramRun run =
        testing::runInProcess(answers, testing::fixedClock(), Arithmetic::Precise);
    EXPECT_EQ(run.status, 0) << run.console;
    return figuresOf(run);
}

// Over average soil (13, 0.005 S/m) and sea water (81, 5 S/m), GN 0 against
// environment 3. The impedance: the change the ground makes to the
// free-space impedance of the same structure agrees within 0.5 ohm (the
// methods differ in free space by (-0.89, -3.17) ohms on the dipole and
// (-0.89, -20.33) on the radials, fed on a segment in the deck and on the
// four junction pulses here). The maximum gain within 0.5 dB, at a zenith
// angle within 2 degrees of those where nec2c prints its maximum (to its
// hundredth of a dB).
TEST(RealGround, AgreesWithTheReflectionCoefficientFiguresOfThePeer) {
    struct Case {
        const char* deck;
        std::string answers, freeAnswers;
        std::complex<double> necZ, necFreeZ;
        double necGain, necZenithLow, necZenithHigh;
        double radialsDivisor;  // the four parallel sources' impedance is a quarter of one's
    };
    const std::string average = "13 0.005", sea = "81 5";
    const std::complex<double> necDipole(67.947, -29.007), necRadials(22.718, 3.386);
    const std::string freeDipole = horizontalDipole(10.0, 1, "");
    const Case cases[] = {
        {"dipole_0p1",
         horizontalDipole(0.1 * kWavelength, 3, average),
         freeDipole,
         {44.390, -13.088},
         necDipole,
         4.56,
         0,
         1,
         1},
        {"dipole_0p25",
         horizontalDipole(0.25 * kWavelength, 3, average),
         freeDipole,
         {77.721, -14.284},
         necDipole,
         5.77,
         25,
         31,
         1},
        {"dipole_0p5",
         horizontalDipole(0.5 * kWavelength, 3, average),
         freeDipole,
         {64.050, -38.097},
         necDipole,
         7.34,
         62,
         62,
         1},
        {"radials_average",
         verticalWithRadials(3, average),
         verticalWithRadials(1, ""),
         {24.615, 0.447},
         necRadials,
         0.45,
         70,
         71,
         4},
        {"vertical_sea",
         verticalDipole(3, sea),
         verticalDipole(1, ""),
         {63.917, -29.957},
         necDipole,
         6.92,
         85,
         85,
         1},
        {"pair_half_average",
         sideBySide(0.5 * kWavelength, 3, average),
         sideBySide(0.5 * kWavelength, 1, ""),
         {79.667, -44.289},
         {55.062, -55.868},
         8.41,
         0,
         1,
         1},
        {"pair_one_average",
         sideBySide(kWavelength, 3, average),
         sideBySide(kWavelength, 1, ""),
         {71.851, -3.743},
         {72.658, -12.725},
         9.02,
         0,
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        const Figures ground = precise(c.answers);
        const Figures free = precise(c.freeAnswers);
        const std::complex<double> change = (ground.z - free.z) / c.radialsDivisor;
        EXPECT_LE(std::abs(change - (c.necZ - c.necFreeZ)), 0.5)
            << ground.z / c.radialsDivisor << " against " << c.necZ;
        EXPECT_NEAR(ground.maxGain, c.necGain, 0.5);
        EXPECT_GE(ground.maxZenith, c.necZenithLow - 2);
        EXPECT_LE(ground.maxZenith, c.necZenithHigh + 2);
        // The ground absorbs: the efficiency is below 1, the average gain
        // the same within the pattern grid's quadrature.
        EXPECT_GT(ground.efficiency, 0.2);
        EXPECT_LT(ground.efficiency, 0.95);
    }
}

// The limits of the reflection coefficients: a ground of free space's
// constants reflects nothing (R_v = R_h = 0 at every angle), a ground of
// enormous conductivity as a perfect one (R_v = 1, R_h = -1), so the
// weighted image in the matrix and the far field gives the other
// environments' answers. Every split of the image (in and across the plane
// of incidence, the vector and the scalar term) is then tested: a wrong
// weight on any part moves the impedance of these structures.
TEST(RealGround, ReachesFreeSpaceAndPerfectGroundAtItsLimits) {
    struct Case {
        const char* name;
        std::string (*answers)(int, const std::string&);
    };
    const Case cases[] = {
        {"horizontal dipole",
         [](int e, const std::string& g) { return horizontalDipole(0.25 * kWavelength, e, g); }},
        {"vertical with radials", verticalWithRadials},
        {"vertical dipole", verticalDipole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Figures free = precise(c.answers(1, ""));
        const Figures perfect = precise(c.answers(2, ""));
        const Figures nothing = precise(c.answers(3, "1 0"));
        const Figures metal = precise(c.answers(3, "1 1E12"));
        EXPECT_LE(std::abs(nothing.z - free.z), 1e-3) << nothing.z << " " << free.z;
        EXPECT_NEAR(nothing.maxGain, free.maxGain, 0.005);
        EXPECT_LE(std::abs(metal.z - perfect.z), 2e-3) << metal.z << " " << perfect.z;
        // Near the horizon any finite ground reflects as R_v = -1: the
        // vertical's lobe there falls a little below the perfect ground's.
        EXPECT_NEAR(metal.maxGain, perfect.maxGain, 0.02);
        EXPECT_NEAR(metal.efficiency, 1.0, 2e-3);
        // What enters a ground of free space's constants is lost to the
        // upper half-space: half the power of these structures.
        EXPECT_NEAR(nothing.efficiency, 0.5, 0.01);
    }

    // A monopole joined to the ground with 10 ohms at its base: over either
    // ground the base pulse's load counts twice, for its half above it.
    auto monopole = [](int e, const std::string& g) {
        return "1\n5\n0 0 0\n-1\n0 0 5.3\n0\n0.001\nN\n14.15\n" + std::to_string(e) + "\n" +
               (e == 3 ? g + "\n" : "") +
               "A\n1\n1 1 0\nN\nY\n0 1 91\n0 90 2\n1\n1 10 0\n\nN\nN\nN\n";
    };
    const Figures perfect = precise(monopole(2, ""));
    const Figures metal = precise(monopole(3, "1 1E12"));
    EXPECT_LE(std::abs(metal.z - perfect.z), 2e-3) << metal.z << " " << perfect.z;
}

// A full pattern (zenith 0 to 180 by 5, azimuth a whole turn by 10) ends
// with its average gain: 1 for the lossless dipole in free space, within
// the grid's quadrature and the method's power balance; over average soil
// the gain integrated over the upper half-space is below 1 by the power the
// ground takes, and agrees with the efficiency's finer rule.
TEST(RealGround, TheAverageGainOfAFullPatternIsTheRadiatedShare) {
    auto answers = [](int environment, const std::string& zenith) {
        const std::string h = fixed(0.25 * kWavelength);
        return "1\n20\n-5.04 0 " + h + "\n0\n5.04 0 " + h + "\n0\n0.001\nN\n14.15\n" +
               std::to_string(environment) + "\n" + (environment == 3 ? "13 0.005\n" : "") +
               "A\n1\n10 1 0\nN\nY\n" + zenith + "\n0 10 36\n0\n\nN\nN\nN\n";
    };
    const Figures free = precise(answers(1, "0 5 37"));
    EXPECT_NEAR(free.averageGain, 1.0, 0.01);
    EXPECT_LT(free.efficiency, 0.0);  // nothing to lose: no efficiency line
    const Figures perfect = precise(answers(2, "0 5 19"));
    EXPECT_NEAR(perfect.averageGain, 1.0, 0.01);
    const Figures soil = precise(answers(3, "0 5 19"));
    EXPECT_LT(soil.averageGain, 0.9);
    EXPECT_NEAR(soil.averageGain, soil.efficiency, 0.005);
    // A pattern that is not full (zenith to 90 in free space) has none.
    EXPECT_LT(precise(answers(1, "0 5 19")).averageGain, 0.0);
}

// A dipole of 40.6 m of 1 mm copper wire (5.8E7 S/m) at 3.5 MHz in free
// space. The round-wire formula evaluated by hand at 3.5 MHz (the Bessel
// functions by an arbitrary-precision library): Z' = 0.07907212 +
// j0.07766310 ohm per metre (a/delta = 28.31, the thick-wire limit
// 0.07768 + j0.07768). With the sinusoidal current of a half-wave dipole
// the loss resistance at the feed is Z' L / 2 = 1.605 ohms. nec2c (LD 5,
// 21 segments): 66.437 - j48.659 perfect, 68.071 - j47.159 copper, a loss of
// 1.634 ohms, efficiency 97.69 %.
TEST(WireConductivity, ACopperDipoleLosesWhatTheRoundWireFormulaAndThePeerSay) {
    const std::complex<double> byHand(0.0790721174849, 0.0776631018288);
    EXPECT_LE(std::abs(wireInternalImpedance(1e-3, 5.8e7, 3.5e6) - byHand), 1e-12);

    auto answers = [](const std::string& conductivity) {
        return "1\n20\n-20.3 0 10\n0\n20.3 0 10\n0\n0.001\n" +
               controlAndPattern(3.5, 1, "", "1\n10 1 0\n", conductivity);
    };
    const testing::ProgramRun copperRun =
        testing::runInProcess(answers("5.8E7"), testing::fixedClock(), Arithmetic::Precise);
    ASSERT_EQ(copperRun.status, 0) << copperRun.console;
    EXPECT_EQ(countOf(copperRun.report, " Wire conductivity = 5.8E+07 S/m on every wire"), 1u)
        << copperRun.report;
    const Figures copper = figuresOf(copperRun);
    const Figures perfect = precise(answers(""));
    const double loss = copper.z.real() - perfect.z.real();
    EXPECT_NEAR(loss, 1.634, 0.1);
    EXPECT_NEAR(loss, 0.0790721174849 * 40.6 / 2, 0.1 * 1.605);
    EXPECT_NEAR(copper.efficiency, 0.9769, 0.005);
    // The efficiency is the share of the input power not spent in the wire.
    EXPECT_NEAR(copper.efficiency, 1 - loss / copper.z.real(), 0.003);
    EXPECT_LT(perfect.efficiency, 0.0);
}

// The dialogue: the default arithmetic refuses a real ground, naming
// --precise, and asks again; the precise one takes it with its constants on
// one line, echoes them, refuses a permittivity below 1 and a negative
// conductivity, and warns of a wire low over the ground and of a wire
// joined to it.
TEST(RealGround, IsAskedEchoedRefusedAndWarnedOf) {
    const std::string low = horizontalDipole(0.05 * kWavelength, 3, "0.5 0.005\n13 -1\n13 0.005");
    const testing::ProgramRun refused =
        testing::runInProcess(low, testing::fixedClock(), Arithmetic::Default);
    EXPECT_NE(refused.console.find("  Refused: a real ground (3) is computed in the precise "
                                   "arithmetic only: run with --precise"),
              std::string::npos)
        << refused.console;
    EXPECT_EQ(countOf(refused.report, " Environment = "), 0u);  // the answers run out there

    const testing::ProgramRun run =
        testing::runInProcess(low, testing::fixedClock(), Arithmetic::Precise);
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(countOf(run.console, "Relative permittivity, conductivity (S/m) ? "), 3u);
    EXPECT_EQ(
        countOf(run.console, "  Refused: the relative permittivity of a ground is at least 1"), 1u);
    EXPECT_EQ(countOf(run.console, "  Refused: the conductivity of a ground is at least 0 S/m"),
              1u);
    EXPECT_EQ(countOf(run.report,
                      " Environment =  3 (3 = Real Ground)\r\n Ground: relative "
                      "permittivity = 13, conductivity = 0.005 S/m"),
              1u)
        << run.report;
    EXPECT_EQ(countOf(run.report,
                      " Warning: wire 1 comes within 0.05 wavelength of the real "
                      "ground, below about 0.1"),
              1u);

    const testing::ProgramRun joined =
        testing::runInProcess("1\n5\n0 0 0\n-1\n0 0 5.3\n0\n0.001\n" +
                                  controlAndPattern(14.15, 3, "13 0.005", "1\n1 1 0\n"),
                              testing::fixedClock(), Arithmetic::Precise);
    EXPECT_EQ(joined.status, 0) << joined.console;
    EXPECT_EQ(countOf(joined.report,
                      " Warning: wire 1 is joined to the real ground: the "
                      "reflection coefficients stand poorly for a joint, so the "
                      "impedance is uncertain (its resistance can even come out "
                      "negative) and refining does not help; compute it over "
                      "perfect ground with the resistance of the radials or the "
                      "ground rod as a load on pulse 1, or raise it on elevated "
                      "radials\r\n"),
              1u)
        << joined.report;
}

// The structured model over a real ground with copper wires: the engine's
// report is the program's OUTPUT of the same answers in the precise
// arithmetic, byte for byte (the ground's echo and warnings, the wires'
// conductivity, the efficiency and the average gain included), and its
// values are the report's.
TEST(RealGround, TheEngineTakesTheGroundAndTheWiresConductivity) {
    const double h = 0.05 * kWavelength;  // low enough to draw the warning
    const std::string answers = "1\n20\n-5.04 0 " + fixed(h) + "\n0\n5.04 0 " + fixed(h) +
                                "\n0\n0.001\nN\n14.15\n3\n13 0.005\nA\n1\n10 1 0\nN\nY\n0 5 19\n0 "
                                "10 36\n0\n5.8E7\nN\nN\nN\n";
    const testing::ProgramRun program =
        testing::runInProcess(answers, testing::fixedClock(), Arithmetic::Precise);
    ASSERT_EQ(program.status, 0) << program.console;

    // The values as the dialogue holds them: single-precision answers.
    auto typed = [](double v) { return double(static_cast<float>(v)); };
    Model m;
    ModelWire w;
    w.segments = 20;
    w.endOne = {typed(-5.04), 0, typed(std::atof(fixed(h).c_str()))};
    w.endTwo = {typed(5.04), 0, w.endOne.z};
    w.radius = typed(0.001);
    w.conductivity = typed(5.8e7);
    m.wires.push_back(w);
    m.environment.kind = Environment::Kind::RealGround;
    m.environment.relativePermittivity = 13;
    m.environment.conductivity = typed(0.005);
    m.frequenciesMhz = {typed(14.15)};
    m.sources.push_back(VoltageSource{Site::atPulse(10), {1.0, 0.0}});
    m.patterns.push_back(PatternRequest{{0, 5, 19}, {0, 10, 36}});
    m.options.printCurrents = false;

    std::ostringstream report;
    reportModel(m, report, testing::fixedClock());
    EXPECT_EQ(report.str(), program.report);

    const ModelResult r = analyseModel(m);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.frequencies.size(), 1u);
    const FrequencyResult& f = r.frequencies[0];
    const Figures printed = figuresOf(program);
    ASSERT_EQ(f.sources.size(), 1u);
    EXPECT_NEAR(f.sources[0].impedance.real(), printed.z.real(), 1e-4);
    EXPECT_NEAR(f.sources[0].impedance.imag(), printed.z.imag(), 1e-4);
    EXPECT_NEAR(f.efficiency, printed.efficiency, 1e-4);
    EXPECT_GT(f.efficiency, 0.1);
    EXPECT_LT(f.efficiency, 0.5);  // the soil close below takes most of it
    EXPECT_NEAR(printed.averageGain, f.efficiency, 0.01);

    // Not asked for, the efficiency is left out of the result, yet still
    // printed in a report of a model with a loss, the same line.
    Model without = m;
    without.options.efficiency = false;
    EXPECT_EQ(analyseModel(without).frequencies.at(0).efficiency, -1.0);
    std::ostringstream reportWithout;
    reportModel(without, reportWithout, testing::fixedClock());
    EXPECT_EQ(reportWithout.str(), program.report);
    bool low = false;
    for (const std::string& code : f.warningCodes) low = low || code == "ground-low";
    EXPECT_TRUE(low);

    // A negative conductivity, a permittivity below 1 and a scatterer lit
    // by a wave leaving the ground (theta 0: straight up) are refused, each
    // with its reason.
    m.wires[0].conductivity = -1;
    m.environment.relativePermittivity = 0.5;
    m.problem = Model::Problem::Scatterer;
    const ModelResult refused = analyseModel(m);
    EXPECT_FALSE(refused.ok);
    for (const char* reason :
         {"a wire conductivity of -1 S/m", "the relative permittivity of a ground is at least 1",
          "over a real ground the plane wave travels down onto it"})
        EXPECT_NE(refused.error.find(reason), std::string::npos) << refused.error;
}

// A quarter-wave vertical joined to the ground at its base (its first pulse
// spans the wire and its image). Over a finite ground R_v is -1 at grazing
// incidence, so its field vanishes at the horizon, as the peer's does
// (nec2c GN 0 on the same monopole: -999.99 dBi at 90 degrees, -2.56 at 80,
// -18.50 at 89); over a ground of 1E12 S/m its pattern is that of a perfect
// ground to the printed digit.
TEST(RealGround, AGroundJoinedVerticalHasNoFieldAtTheHorizon) {
    auto monopole = [](int environment, const std::string& ground) {
        std::string a =
            "1\n10\n0 0 0\n-1\n0 0 0.25\n0\n0.001\nN\n299.8\n" + std::to_string(environment) + "\n";
        if (environment == 3) a += ground + "\n";
        return a + "A\n1\n1 1 0\nN\nY\n80 1 11\n0 0 1\n0\n\nN\nN\nN\n";
    };
    auto patternLines = [](const std::string& report) {
        const size_t at = report.find("H Gain (dB)");
        return at == std::string::npos ? std::string() : report.substr(at, 800);
    };
    auto verticalGainAt = [](const std::string& report, double zenith) {
        std::istringstream lines(report.substr(report.find("H Gain (dB)")));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            double z, a, h, hp, v, vp;
            if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf", &z, &a, &h, &hp, &v, &vp) != 6)
                break;
            if (z == zenith) return v;
        }
        ADD_FAILURE() << "no row at zenith " << zenith;
        return 0.0;
    };
    const testing::ProgramRun soil =
        testing::runInProcess(monopole(3, "13 0.005"), testing::fixedClock(), Arithmetic::Precise);
    ASSERT_EQ(soil.status, 0) << soil.console;
    EXPECT_EQ(verticalGainAt(soil.report, 90), -999.0);
    EXPECT_GT(verticalGainAt(soil.report, 89), -30.0);
    EXPECT_GT(verticalGainAt(soil.report, 80), verticalGainAt(soil.report, 89) + 10.0);

    const testing::ProgramRun metal =
        testing::runInProcess(monopole(3, "13 1E12"), testing::fixedClock(), Arithmetic::Precise);
    const testing::ProgramRun perfect =
        testing::runInProcess(monopole(2, ""), testing::fixedClock(), Arithmetic::Precise);
    ASSERT_EQ(metal.status, 0) << metal.console;
    ASSERT_EQ(perfect.status, 0) << perfect.console;
    EXPECT_EQ(patternLines(metal.report), patternLines(perfect.report));
    EXPECT_GT(verticalGainAt(perfect.report, 90), -10.0);  // a perfect ground keeps it
}

}  // namespace
}  // namespace zantrix
