// Transmission lines and two-ports in the precise solution: their relations
// against the line formula, the joined solve against the same structure's
// own gap admittances closed by the line's formula, the sense of a line's
// ports, a new excitation on the kept factors, a singular network, and the
// small decks in tests/networks/ against the peer nec2c.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/precise_model.h"
#include "matrix/assembly.h"
#include "setup/networks.h"
#include "solution/linear_solver.h"
#include "solution/network_solver.h"
#include "solution/source_values.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using C = std::complex<double>;
const C j(0.0, 1.0);

// --- Fixtures -------------------------------------------------------------

struct Feed {
    int pulse;
    float volts = 1.0f;
    float degrees = 0.0f;
};

struct Load {
    int pulse;
    float resistance, reactance;
};

struct Structure {
    std::vector<testing::TypedWire> wires;
    int16_t environment = 1;
    float frequencyMhz = 299.8f;
    std::vector<Load> loads = {};
    // A scatterer, lit by a plane wave from the horizon along x polarised
    // along z, in place of the feeds.
    bool scatterer = false;
};

// The precise model as a precise run makes it from the dialogue's answers
// (typed wires, control data, sources), given `networks`,
// assembled, loaded, joined and factored. Null when the joined system is
// singular.
std::unique_ptr<ModelState> typedModel(const Structure& s, const std::vector<Feed>& feeds) {
    auto typed = testing::freshModel();
    testing::buildGeometry(*typed, s.wires);
    testing::setControl(*typed, s.frequencyMhz, s.environment);
    typed->loadCount = static_cast<int16_t>(s.loads.size());
    typed->growLoadTables(typed->loadCount);
    for (size_t k = 0; k < s.loads.size(); ++k) {
        typed->loadPulse(int(k) + 1) = static_cast<int16_t>(s.loads[k].pulse);
        typed->loadOhms(int(k) + 1) = Complex{s.loads[k].resistance, s.loads[k].reactance};
    }
    if (s.scatterer) {
        typed->problemKind = 'S';
        typed->incidenceTheta = 90.0f;
        typed->incidencePhi = 0.0f;
        typed->polarisationAngle = 0.0f;
        return typed;
    }
    typed->problemKind = 'A';
    typed->sourceCount = static_cast<int16_t>(feeds.size());
    typed->growSourceTables(typed->sourceCount);
    for (size_t k = 0; k < feeds.size(); ++k) {
        typed->sourcePulse(int(k) + 1) = static_cast<int16_t>(feeds[k].pulse);
        typed->sourceMagnitude(int(k) + 1) = feeds[k].volts;
        typed->sourcePhase(int(k) + 1) = feeds[k].degrees;
    }
    return typed;
}

std::unique_ptr<PreciseModelState> factored(const Structure& s, const std::vector<Feed>& feeds,
                                            const std::vector<PulseNetwork>& networks) {
    const std::unique_ptr<ModelState> typed = typedModel(s, feeds);
    auto precise = std::make_unique<PreciseModelState>();
    makePreciseStructure(*typed, *precise);
    makePreciseExcitation(*typed, *precise);
    precise->networks = networks;
    assembleMatrix(*precise);
    precise->matrixSolved = 1;
    addLoads(*precise);
    relateNetworks(*precise);
    if (!prepareSolution(*precise)) return nullptr;
    return precise;
}

// The same, solved for its excitation.
std::unique_ptr<PreciseModelState> solved(const Structure& s, const std::vector<Feed>& feeds,
                                          const std::vector<PulseNetwork>& networks) {
    auto m = factored(s, feeds, networks);
    if (m == nullptr) {
        ADD_FAILURE() << "the joined system is singular";
        return nullptr;
    }
    computeCurrents(*m);
    computeInputPower(*m);
    return m;
}

C current(const PreciseModelState& m, int pulse) {
    return C(m.pulseCurrent(pulse).re, m.pulseCurrent(pulse).im);
}

C impedanceOf(const PreciseModelState& m, int source = 1) {
    const BasicSourceData<double> d = sourceData(m, source, 0.0);
    EXPECT_TRUE(d.currentFlows);
    return C(d.impedance.re, d.impedance.im);
}

PulseNetwork line(int one, int two, double z0, double length, bool crossed = false) {
    PulseNetwork n;
    n.pulseOne = one;
    n.pulseTwo = two;
    n.impedance = z0;
    n.length = length;
    n.crossed = crossed;
    return n;
}

PulseNetwork twoPort(int one, int two, C y11, C y12, C y22) {
    PulseNetwork n;
    n.kind = PulseNetwork::Kind::TwoPort;
    n.pulseOne = one;
    n.pulseTwo = two;
    n.y11 = y11;
    n.y12 = y12;
    n.y22 = y22;
    return n;
}

// The short-circuit admittances of a line of z0 and electrical length
// theta, currents into both ports.
struct LineAdmittances {
    C y11, y12;
};
LineAdmittances admittancesOfLine(double z0, double theta) {
    return {-j / (z0 * std::tan(theta)), j / (z0 * std::sin(theta))};
}

testing::TypedWire wireAlongZ(int16_t segments, float x, float zLow, float zHigh) {
    return testing::TypedWire{segments, {x, 0.0f, zLow}, {x, 0.0f, zHigh}, 0.001f, 0, 0};
}

// The structures of the decks at 80 segments a dipole (79 pulses, the
// middle one pulse 40), which the pulse basis needs for the peer's 21: a
// dipole of 0.5 m along z, and either a short wire of 0.02 m 1 m away
// (4 segments, its middle pulse 81) or a second dipole 0.3 m away (its
// middle pulse 119).
constexpr int16_t kSegments = 80;
constexpr int kDipoleFeed = kSegments / 2;
constexpr int kShortWireFeed = kSegments + 1;
constexpr int kSecondDipoleFeed = kSegments - 1 + kSegments / 2;
const Structure kDipoleAndShortWire{
    {wireAlongZ(kSegments, 0.0f, -0.25f, 0.25f), wireAlongZ(4, 1.0f, -0.01f, 0.01f)}};
const Structure kTwoDipoles{
    {wireAlongZ(kSegments, 0.0f, -0.25f, 0.25f), wireAlongZ(kSegments, 0.3f, -0.25f, 0.25f)}};

// The free-space wavelength of the fixtures' 299.8 MHz, as the precise
// model derives its wave number from the typed frequency.
double wavelengthOf(const PreciseModelState& m) { return 2.0 * M_PI / m.waveNumber; }

// --- Relations --------------------------------------------------------------

// The two relations with a load zl across port two (the current into the
// network there -V2 / zl) give the input impedance the line formula gives,
// zin = z0 (zl + j z0 tan bl) / (z0 + j zl tan bl), with the shunts in
// parallel at each port, at lengths where the tangent vanishes or is
// infinite as well as between; a crossed line the same impedance with the
// voltage at port two reversed; a two-port of the line's admittances the
// same as the line.
TEST(NetworkRelations, ALineTransformsItsLoadAsTheLineFormulaSays) {
    struct Case {
        const char* name;
        double z0, theta;
        C load, shuntOne, shuntTwo;
        C expected;  // the input impedance, from the line formula
    };
    auto formula = [](double z0, double theta, C zl) {
        const C t = std::tan(theta);
        return z0 * (zl + j * z0 * t) / (z0 + j * zl * t);
    };
    auto parallel = [](C z, C y) { return 1.0 / (1.0 / z + y); };
    const C zl(73.0, 42.5);
    const C y1(0.002, 0.004), y2(0.001, -0.003);
    const Case cases[] = {
        {"quarter wave", 300.0, M_PI / 2, zl, 0.0, 0.0, 300.0 * 300.0 / zl},
        {"half wave", 300.0, M_PI, zl, 0.0, 0.0, zl},
        {"whole wave", 50.0, 2 * M_PI, zl, 0.0, 0.0, zl},
        {"0.3 wavelength", 300.0, 0.6 * M_PI, zl, 0.0, 0.0, formula(300.0, 0.6 * M_PI, zl)},
        {"short, 10 degrees", 50.0, M_PI / 18, C(10.0, -400.0), 0.0, 0.0,
         formula(50.0, M_PI / 18, C(10.0, -400.0))},
        {"shunts across both ports", 75.0, 1.1, zl, y1, y2,
         parallel(formula(75.0, 1.1, parallel(zl, y2)), y1)},
        {"shorted stub (a large shunt)", 50.0, 0.2 * 2 * M_PI, zl, 0.0, 1e9,
         j * 50.0 * std::tan(0.2 * 2 * M_PI)},
    };
    // V1 and i1 of port one for V2 = 1 and i2 = -1 / zl, from the two rows.
    auto portOne = [](const NetworkRelation& r, C load) {
        const C b0 = -(r[0][1] + r[0][3] * (-1.0 / load));
        const C b1 = -(r[1][1] + r[1][3] * (-1.0 / load));
        const C det = r[0][0] * r[1][2] - r[0][2] * r[1][0];
        return std::pair<C, C>{(b0 * r[1][2] - r[0][2] * b1) / det,
                               (r[0][0] * b1 - b0 * r[1][0]) / det};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [v1, i1] =
            portOne(lineRelation(c.z0, c.theta, false, c.shuntOne, c.shuntTwo), c.load);
        EXPECT_LT(std::abs(v1 / i1 - c.expected), 1e-9 * std::abs(c.expected));
        // Crossed: port two reversed, so the same load needs -V2 at port two
        // for the same port one.
        const auto [w1, k1] =
            portOne(lineRelation(c.z0, c.theta, true, c.shuntOne, c.shuntTwo), c.load);
        EXPECT_LT(std::abs(w1 + v1), 1e-9 * std::abs(v1));
        EXPECT_LT(std::abs(k1 + i1), 1e-9 * std::abs(i1));
        if (std::abs(std::sin(c.theta)) > 0.1 && c.shuntOne == 0.0 && c.shuntTwo == 0.0) {
            const LineAdmittances y = admittancesOfLine(c.z0, c.theta);
            const auto [u1, m1] = portOne(twoPortRelation(y.y11, y.y12, y.y11), c.load);
            EXPECT_LT(std::abs(u1 / m1 - c.expected), 1e-9 * std::abs(c.expected));
        }
    }
}

// A line's length of 0 or less stands for the distance between its pulses'
// centres, and its phase constant is the wave number over the velocity
// factor: a line of 0.6 velocity factor is the line of the same
// coefficients 1 / 0.6 times as long.
TEST(NetworkRelations, TheLengthDefaultsToTheDistanceAndTheVelocityFactorSlowsTheWave) {
    auto typed = testing::freshModel();
    testing::buildGeometry(*typed, kDipoleAndShortWire.wires);
    testing::setControl(*typed, 299.8f, 1);
    auto m = std::make_unique<PreciseModelState>();
    makePreciseStructure(*typed, *m);
    PulseNetwork straight = line(kShortWireFeed, kDipoleFeed, 300.0, 0.0);
    PulseNetwork slow = line(kShortWireFeed, kDipoleFeed, 300.0, 0.6);
    slow.velocityFactor = 0.6;
    m->networks = {straight, slow, line(kShortWireFeed, kDipoleFeed, 300.0, 1.0)};
    relateNetworks(*m);
    for (int k : {0, 1}) {
        SCOPED_TRACE(k);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_LT(std::abs(m->networks[k].relation[r][c] - m->networks[2].relation[r][c]),
                          1e-12 * 300.0);
    }
}

// --- The joined solve ---------------------------------------------------------

// The gap admittances of a structure's two pulses a and b without networks
// (I = Y V, V the voltages of sources on them), from a unit source on each.
struct GapAdmittances {
    C aa, ab, ba, bb;
};
GapAdmittances gapAdmittances(const Structure& s, int a, int b) {
    auto fa = solved(s, {{a}}, {});
    auto fb = solved(s, {{b}}, {});
    return {current(*fa, a), current(*fb, a), current(*fa, b), current(*fb, b)};
}

// A line from pulse a (where the source is) to pulse b closed by the line's
// chain formula on the structure's own gap admittances: with sigma = -1
// for a crossed line, the line's voltage and current at port two are
// sigma V_b and i2 (into the line), the gap current at b is minus the
// current into line and shunt there, and the source's current is the gap
// current at a plus the current into shunt and line at port one.
C closedInputImpedance(const GapAdmittances& y, const PulseNetwork& n, double theta) {
    const double sigma = n.crossed ? -1.0 : 1.0;
    const C a = std::cos(theta), b = j * n.impedance * std::sin(theta),
            c = j * std::sin(theta) / n.impedance;
    const C va = 1.0;
    const C vb = sigma * va * (1.0 - sigma * b * y.ba) / (a + b * (y.bb + n.shuntTwo));
    const C i2 = -sigma * (y.ba * va + (y.bb + n.shuntTwo) * vb);
    const C i1 = c * sigma * vb - a * i2;
    return va / (y.aa * va + y.ab * vb + n.shuntOne * va + i1);
}

// The joined solve of a dipole fed through a line from a short wire, and of
// a monopole fed so over ground (a ground pulse as the port), is the line's
// formula closed on the structure's own gap admittances, to double
// precision, over quarter, half and other lengths, crossed or not, with
// shunts, with a load in series with the far gap; and the power the source feeds is the power into
// the two gaps plus what the shunt conductances take (a lossless line passes it on).
TEST(NetworkSolve, ALineFromAShortWireIsItsFormulaOnTheStructuresOwnGaps) {
    const Structure monopole{
        {testing::monopoleOnGround(40, 0.25f, 0.001f), wireAlongZ(4, 1.0f, 0.2f, 0.22f)}, 2};
    Structure loaded = kDipoleAndShortWire;
    loaded.loads = {{kDipoleFeed, 50.0f, 20.0f}};
    struct Case {
        const char* name;
        const Structure* structure;
        int source, far;
        double z0, wavelengths;
        bool crossed;
        C shuntOne = 0.0, shuntTwo = 0.0;
    };
    const Case cases[] = {
        {"quarter wave", &kDipoleAndShortWire, kShortWireFeed, kDipoleFeed, 300.0, 0.25, false},
        {"half wave", &kDipoleAndShortWire, kShortWireFeed, kDipoleFeed, 300.0, 0.5, false},
        {"0.3 wavelength crossed", &kDipoleAndShortWire, kShortWireFeed, kDipoleFeed, 300.0, 0.3,
         true},
        {"0.4 wavelength with lossy shunts", &kDipoleAndShortWire, kShortWireFeed, kDipoleFeed,
         75.0, 0.4, false, C(0.004, 0.01), C(0.002, -0.006)},
        {"over ground onto the ground pulse", &monopole, 40, 1, 50.0, 0.3, false},
        {"a load in series with the far gap", &loaded, kShortWireFeed, kDipoleFeed, 300.0, 0.25,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GapAdmittances y = gapAdmittances(*c.structure, c.source, c.far);
        PulseNetwork n = line(c.source, c.far, c.z0, 0.0, c.crossed);
        n.shuntOne = c.shuntOne;
        n.shuntTwo = c.shuntTwo;
        auto probe = factored(*c.structure, {}, {});
        ASSERT_NE(probe, nullptr);
        n.length = c.wavelengths * wavelengthOf(*probe);
        auto m = solved(*c.structure, {{c.source}}, {n});
        ASSERT_NE(m, nullptr);
        const C expected = closedInputImpedance(y, n, 2.0 * M_PI * c.wavelengths);
        const C z = impedanceOf(*m);
        EXPECT_LT(std::abs(z - expected), 1e-8 * std::abs(expected)) << z << " " << expected;

        // Power: the source's, into the gaps (V the port voltage, I the gap
        // current; a ground pulse's gap is the monopole's; a load in series
        // with its gap within) and the shunts.
        const NetworkSystem& sys = m->networkSystem;
        double delivered = 0.0;
        for (size_t q = 0; q < sys.portPulses.size(); ++q) {
            const C v = sys.portVoltage[q];
            delivered += 0.5 * std::real(v * std::conj(current(*m, sys.portPulses[q])));
            const C shunt = sys.portPulses[q] == c.source ? c.shuntOne : c.shuntTwo;
            delivered += 0.5 * shunt.real() * std::norm(v);
        }
        EXPECT_LT(std::fabs(m->inputPower - delivered), 1e-9 * m->inputPower);
        EXPECT_LT(std::fabs(m->inputPower - 0.5 * std::real(1.0 / std::conj(z))),
                  1e-12 * m->inputPower);
    }
}

// A line joins its ports positive to positive: between two equal dipoles
// side by side, a half-wave line reverses the voltage, so the far dipole's
// gap current is minus the fed one's; crossed, the two are equal. Two
// networks on one port pulse share its voltage: two half-wave lines in
// parallel from the fed dipole are one line of half the impedance.
TEST(NetworkSolve, ALineJoinsItsPortsPositiveToPositive) {
    auto probe = factored(kTwoDipoles, {}, {});
    ASSERT_NE(probe, nullptr);
    const double half = 0.5 * wavelengthOf(*probe);
    for (bool crossed : {false, true}) {
        SCOPED_TRACE(crossed ? "crossed" : "straight");
        auto m = solved(kTwoDipoles, {{kDipoleFeed}},
                        {line(kDipoleFeed, kSecondDipoleFeed, 300.0, half, crossed)});
        ASSERT_NE(m, nullptr);
        const C fed = current(*m, kDipoleFeed), far = current(*m, kSecondDipoleFeed);
        EXPECT_LT(std::abs(far - (crossed ? fed : -fed)), 1e-9 * std::abs(fed));
    }
    const double length = 0.3 * wavelengthOf(*probe);
    auto one =
        solved(kTwoDipoles, {{kDipoleFeed}}, {line(kDipoleFeed, kSecondDipoleFeed, 150.0, length)});
    auto two = solved(kTwoDipoles, {{kDipoleFeed}},
                      {line(kDipoleFeed, kSecondDipoleFeed, 300.0, length),
                       line(kDipoleFeed, kSecondDipoleFeed, 300.0, length)});
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_LT(std::abs(impedanceOf(*two) - impedanceOf(*one)), 1e-9 * std::abs(impedanceOf(*one)));
}

// A two-port of a line's admittances solves as that line, and with y12
// negated as the crossed line, on a structure where the sense matters.
TEST(NetworkSolve, ATwoPortOfALinesAdmittancesIsThatLine) {
    auto probe = factored(kTwoDipoles, {}, {});
    ASSERT_NE(probe, nullptr);
    for (double wavelengths : {0.1, 0.3, 0.7}) {
        for (bool crossed : {false, true}) {
            SCOPED_TRACE(std::to_string(wavelengths) + (crossed ? " crossed" : ""));
            const LineAdmittances y = admittancesOfLine(300.0, 2.0 * M_PI * wavelengths);
            auto byLine = solved(kTwoDipoles, {{kDipoleFeed}},
                                 {line(kDipoleFeed, kSecondDipoleFeed, 300.0,
                                       wavelengths * wavelengthOf(*probe), crossed)});
            auto byTwoPort = solved(
                kTwoDipoles, {{kDipoleFeed}},
                {twoPort(kDipoleFeed, kSecondDipoleFeed, y.y11, crossed ? -y.y12 : y.y12, y.y11)});
            ASSERT_NE(byLine, nullptr);
            ASSERT_NE(byTwoPort, nullptr);
            const C z = impedanceOf(*byLine);
            EXPECT_LT(std::abs(impedanceOf(*byTwoPort) - z), 1e-9 * std::abs(z));
        }
    }
}

// A two-port of admittances y11 and y22 alone (y12 = 0) is a load of
// 1 / y11 across its first pulse's gap and one of 1 / y22 across its
// second's: the gap current flows through the port as through a load in
// series. So for an antenna fed elsewhere, and for a scatterer, whose
// incident field lies in series with every gap, ports included.
TEST(NetworkSolve, ATwoPortOfAdmittancesAloneIsTwoLoads) {
    const C z1(50.0, 30.0), z2(20.0, -100.0);
    const int one = 7, two = 13;
    const testing::TypedWire dipole = wireAlongZ(20, 0.0f, -0.25f, 0.25f);
    for (bool scatterer : {false, true}) {
        SCOPED_TRACE(scatterer ? "scatterer" : "antenna");
        const std::vector<Feed> feeds = scatterer ? std::vector<Feed>{} : std::vector<Feed>{{10}};
        Structure plain{{dipole}};
        plain.scatterer = scatterer;
        Structure loaded = plain;
        loaded.loads = {{one, float(z1.real()), float(z1.imag())},
                        {two, float(z2.real()), float(z2.imag())}};
        auto byLoads = solved(loaded, feeds, {});
        auto byTwoPort = solved(plain, feeds, {twoPort(one, two, 1.0 / z1, 0.0, 1.0 / z2)});
        ASSERT_NE(byLoads, nullptr);
        ASSERT_NE(byTwoPort, nullptr);
        for (int k = 1; k <= byLoads->pulseCount; ++k) {
            const C i = current(*byLoads, k);
            EXPECT_GT(std::abs(i), 1e-4) << k;
            EXPECT_LT(std::abs(current(*byTwoPort, k) - i), 1e-9 * std::abs(i)) << k;
        }
    }
}

// A new excitation on the kept factors and responses is the solution of a
// fresh run with it, whether its sources are on port pulses (fixing their
// voltages) or elsewhere, several at once.
TEST(NetworkSolve, ANewExcitationReusesTheFactors) {
    const std::vector<PulseNetwork> networks = {
        line(kShortWireFeed, kDipoleFeed, 300.0, 0.3),
        line(kDipoleFeed, kShortWireFeed + 1, 50.0, 0.17, true)};
    const std::vector<std::vector<Feed>> excitations = {
        {{kShortWireFeed}},
        {{10, 2.0f, 30.0f}},
        {{kDipoleFeed, 1.0f, 90.0f}, {kShortWireFeed, 0.5f, 0.0f}, {25, 1.5f, -45.0f}},
    };
    auto kept = factored(kDipoleAndShortWire, excitations[0], networks);
    ASSERT_NE(kept, nullptr);
    for (size_t e = 0; e < excitations.size(); ++e) {
        SCOPED_TRACE(e);
        auto fresh = solved(kDipoleAndShortWire, excitations[e], networks);
        ASSERT_NE(fresh, nullptr);
        kept->sourceCount = fresh->sourceCount;
        kept->growSourceTables(kept->sourceCount);
        for (int s = 1; s <= fresh->sourceCount; ++s) {
            kept->sourcePulse(s) = fresh->sourcePulse(s);
            kept->sourceVoltage(s) = fresh->sourceVoltage(s);
        }
        computeCurrents(*kept);
        computeInputPower(*kept);
        for (int k = 1; k <= kept->pulseCount; ++k) {
            EXPECT_EQ(kept->pulseCurrent(k).re, fresh->pulseCurrent(k).re) << k;
            EXPECT_EQ(kept->pulseCurrent(k).im, fresh->pulseCurrent(k).im) << k;
        }
        EXPECT_EQ(kept->inputPower, fresh->inputPower);
        EXPECT_GT(kept->inputPower, 0.0);
    }
}

// Sources on one port pulse add up, as they do on any pulse: the voltage
// they fix is their sum.
TEST(NetworkSolve, SourcesOnOnePortAddUp) {
    const std::vector<PulseNetwork> networks = {line(kShortWireFeed, kDipoleFeed, 300.0, 0.3)};
    auto halves =
        solved(kDipoleAndShortWire, {{kShortWireFeed, 0.5f}, {kShortWireFeed, 0.5f}}, networks);
    auto whole = solved(kDipoleAndShortWire, {{kShortWireFeed, 1.0f}}, networks);
    ASSERT_NE(halves, nullptr);
    ASSERT_NE(whole, nullptr);
    for (int k : {kDipoleFeed, kShortWireFeed})
        EXPECT_LT(std::abs(current(*halves, k) - current(*whole, k)),
                  1e-12 * std::abs(current(*whole, k)))
            << k;
}

// Two lines of no electrical length in parallel between the same two
// pulses are a loop whose circulating current nothing fixes: the joined
// system is singular and no factors are offered. One such line alone ties
// the two gaps together and is regular.
TEST(NetworkSolve, ALoopOfLinesIsSingularAndATieCannotTakeTwoVoltages) {
    PulseNetwork tie = line(kShortWireFeed, kDipoleFeed, 300.0, 0.5);
    tie.velocityFactor = std::numeric_limits<double>::infinity();
    EXPECT_EQ(factored(kDipoleAndShortWire, {{kDipoleFeed}}, {tie, tie}), nullptr);
    auto tied = solved(kDipoleAndShortWire, {{kDipoleFeed}}, {tie});
    ASSERT_NE(tied, nullptr);
    const NetworkSystem& sys = tied->networkSystem;
    ASSERT_EQ(sys.portVoltage.size(), 2u);
    EXPECT_TRUE(sys.excitationSolved);
    EXPECT_LT(std::abs(sys.portVoltage[0] - sys.portVoltage[1]), 1e-12);

    // Sources of different voltages on the two tied gaps ask for what the
    // tie forbids: that excitation has no solution, its currents are 0 and
    // the sources' impedances undefined, and the factors still serve the
    // next excitation.
    auto clash = solved(kDipoleAndShortWire, {{kDipoleFeed, 1.0f}, {kShortWireFeed, 2.0f}}, {tie});
    ASSERT_NE(clash, nullptr);
    EXPECT_FALSE(clash->networkSystem.excitationSolved);
    for (int k = 1; k <= clash->pulseCount; ++k) EXPECT_EQ(std::abs(current(*clash, k)), 0.0) << k;
    EXPECT_FALSE(sourceData(*clash, 1, 0.0).currentFlows);
    EXPECT_EQ(clash->inputPower, 0.0);
    clash->sourceCount = 1;
    computeCurrents(*clash);
    EXPECT_TRUE(clash->networkSystem.excitationSolved);
    EXPECT_LT(std::abs(impedanceOf(*clash) - impedanceOf(*tied)),
              1e-12 * std::abs(impedanceOf(*tied)));
}

// --- Against the peer ---------------------------------------------------------

// The decks of tests/networks/ (21 segments a dipole there, 80 here), each
// run as `nec2c -i DECK -o OUT`: the input impedance the peer printed, and
// this solution's within 5 % of it. The pulse basis explains the
// difference: the structures without networks (dipole, pair, short_wire)
// differ by as much, and the closed-formula test above holds the network
// part to double precision.
TEST(NetworkSolve, TheDecksAgreeWithThePeer) {
    // The decks' lengths are metres at a wavelength of 1 m.
    const LineAdmittances y = admittancesOfLine(300.0, 2.0 * M_PI * 0.3);
    const C y11 = y.y11, y12 = y.y12;
    Structure loaded = kDipoleAndShortWire;
    loaded.loads = {{kDipoleFeed, 50.0f, 20.0f}};
    PulseNetwork stub = line(kDipoleFeed, kShortWireFeed, 50.0, 0.1);
    stub.shuntTwo = 1e6;
    struct Case {
        const char* deck;
        const Structure* structure;
        int feed;
        std::vector<PulseNetwork> networks;
        C peer;  // ohms, as nec2c printed it
    };
    const int a = kShortWireFeed, b = kDipoleFeed, d = kSecondDipoleFeed;
    // clang-format off
    const Case cases[] = {
        {"dipole",                 &kDipoleAndShortWire, b, {},                           C(84.823, 48.033)},
        {"short_wire",             &kDipoleAndShortWire, a, {},                           C(0.11856, -3511.3)},
        {"pair",                   &kTwoDipoles,         b, {},                           C(106.03, 65.091)},
        {"quarter_wave",           &kDipoleAndShortWire, a, {line(a, b, 300, 0.25)},      C(605.77, -525.39)},
        {"quarter_wave_loaded",    &loaded,              a, {line(a, b, 300, 0.25)},      C(450.67, -312.75)},
        {"half_wave",              &kDipoleAndShortWire, a, {line(a, b, 300, 0.5)},       C(87.183, 46.573)},
        {"two_port",               &kDipoleAndShortWire, a, {twoPort(a, b, y11, y12, y11)}, C(237.07, -387.66)},
        {"shorted_stub",           &kDipoleAndShortWire, b, {stub},                       C(7.8215, 28.548)},
        {"pair_half_wave",         &kTwoDipoles,         b, {line(b, d, 300, 0.5)},       C(27.263, 46.328)},
        {"pair_half_wave_crossed", &kTwoDipoles,         b, {line(b, d, 300, 0.5, true)}, C(55.560, 2.4339)},
        {"pair_line",              &kTwoDipoles,         b, {line(b, d, 300, 0.3)},       C(63.677, 18.435)},
        {"pair_line_crossed",      &kTwoDipoles,         b, {line(b, d, 300, 0.3, true)}, C(120.04, 66.293)},
        {"pair_two_port",          &kTwoDipoles,         b, {twoPort(b, d, y11, y12, y11)}, C(63.677, 18.435)},
        {"pair_two_port_crossed",  &kTwoDipoles,         b, {twoPort(b, d, y11, -y12, y11)}, C(120.04, 66.293)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        auto m = solved(*c.structure, {{c.feed}}, c.networks);
        ASSERT_NE(m, nullptr);
        // The short wire's own gap is a pulse on 4 segments against the
        // peer's 3: its reactance differs by some 16 %.
        const double tolerance = std::string(c.deck) == "short_wire" ? 0.2 : 0.05;
        EXPECT_LT(std::abs(impedanceOf(*m) - c.peer), tolerance * std::abs(c.peer))
            << impedanceOf(*m);
    }
}

// A log-periodic of four dipoles chained by crossed lines, each middle
// pulse but the end ones a port of two lines, their lengths the straight
// distance: across its band within 10 % of the peer at 81 segments an
// element (80 here), as the elements without their lines agree (the peer
// and this solution move alike with the segments: at 360 MHz the peer
// gives 12.44 - j32.89 ohms at 21 segments, 8.59 - j17.76 at 81, this
// solution 12.96 - j30.89 at 20 and 8.76 - j17.02 at 80).
TEST(NetworkSolve, ALogPeriodicAgreesWithThePeerAcrossItsBand) {
    struct Case {
        float mhz;
        C peerElements, peer;  // ohms: log_periodic_elements.nec, log_periodic.nec
    };
    const Case cases[] = {
        {299.8f, C(6.8817, -60.844), C(22.478, -14.079)},
        {330.0f, C(39.266, 42.352), C(18.419, 32.764)},
        {360.0f, C(72.516, 135.39), C(8.5850, -17.760)},
    };
    const int16_t segments = 80;
    const int pulses = segments - 1;
    std::vector<int> middle;
    for (int e = 0; e < 4; ++e) middle.push_back(e * pulses + segments / 2);
    std::vector<PulseNetwork> lines;
    for (int e = 0; e < 3; ++e) lines.push_back(line(middle[e], middle[e + 1], 100.0, 0.0, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mhz);
        const Structure lp{
            {wireAlongZ(segments, 0.0f, -0.3f, 0.3f), wireAlongZ(segments, 0.1f, -0.27f, 0.27f),
             wireAlongZ(segments, 0.19f, -0.243f, 0.243f),
             wireAlongZ(segments, 0.271f, -0.2187f, 0.2187f)},
            1,
            c.mhz};
        auto elements = solved(lp, {{middle[3]}}, {});
        auto fed = solved(lp, {{middle[3]}}, lines);
        ASSERT_NE(elements, nullptr);
        ASSERT_NE(fed, nullptr);
        EXPECT_LT(std::abs(impedanceOf(*elements) - c.peerElements), 0.1 * std::abs(c.peerElements))
            << impedanceOf(*elements);
        EXPECT_LT(std::abs(impedanceOf(*fed) - c.peer), 0.1 * std::abs(c.peer))
            << impedanceOf(*fed);
    }
}

}  // namespace
}  // namespace zantrix
