// Networks through the engine: lines and two-ports of a model placed on
// their pulses as feeds are, related again at every frequency of a sweep,
// kept on their points when the wires are refined, and refused with every
// reason at once.

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine.h"

namespace zantrix {
namespace {

using C = std::complex<double>;

ModelWire wireAlongZ(int segments, double x, double halfLength) {
    ModelWire w;
    w.segments = segments;
    w.endOne = {x, 0.0, -halfLength};
    w.endTwo = {x, 0.0, halfLength};
    w.radius = 0.001;
    return w;
}

Network line(Site one, Site two, double z0, double length, bool crossed = false) {
    Network n;
    n.one = one;
    n.two = two;
    n.impedance = z0;
    n.length = length;
    n.crossed = crossed;
    return n;
}

// The log-periodic of tests/networks/log_periodic.nec (81 segments an
// element there, 80 here): four dipoles joined middle to middle by crossed
// 100-ohm lines of the straight distance, fed at the shortest, swept over
// three frequencies in one model. Each frequency relates the lines again:
// the peer's impedances at each, within 10 % (the elements alone agree as
// closely: tests/solution_networks_test.cpp).
TEST(EngineNetworks, ASweptLogPeriodicAgreesWithThePeerAtEachFrequency) {
    Model m;
    const double halves[] = {0.3, 0.27, 0.243, 0.2187};
    const double xs[] = {0.0, 0.1, 0.19, 0.271};
    for (int e = 0; e < 4; ++e) m.wires.push_back(wireAlongZ(80, xs[e], halves[e]));
    for (int e = 0; e < 3; ++e)
        m.networks.push_back(
            line(Site::atPoint(e, 40), Site::atPoint(e + 1, 40), 100.0, 0.0, true));
    m.sources.push_back(VoltageSource{Site::atPoint(3, 40), {1.0, 0.0}});
    m.frequenciesMhz = {299.8, 330.0, 360.0};
    const C peer[] = {C(22.478, -14.079), C(18.419, 32.764), C(8.5850, -17.760)};

    const ModelResult r = analyseModel(m);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.networkSites.size(), 3u);
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(r.networkSites[e].first.pulse, e * 79 + 40);
        EXPECT_EQ(r.networkSites[e].second.pulse, (e + 1) * 79 + 40);
    }
    ASSERT_EQ(r.frequencies.size(), 3u);
    for (size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE(m.frequenciesMhz[f]);
        const FrequencyResult& at = r.frequencies[f];
        ASSERT_FALSE(at.singularMatrix);
        ASSERT_EQ(at.sources.size(), 1u);
        const FeedResult& feed = at.sources[0];
        ASSERT_TRUE(feed.impedanceDefined);
        EXPECT_LT(std::abs(feed.impedance - peer[f]), 0.1 * std::abs(peer[f])) << feed.impedance;
        // The source feeds the gap and the line on its pulse together.
        const C gap = at.pulseCurrents[static_cast<size_t>(feed.site.pulse - 1)];
        EXPECT_GT(std::abs(feed.current - gap), 0.1 * std::abs(feed.current));
        EXPECT_NEAR(at.inputPower, 0.5 * std::real(feed.voltage * std::conj(feed.current)), 1e-12);
    }
}

// Ports given by position land on the pulse nearest that point, and stay on
// it when every wire is refined: a half-wave line between two equal dipoles
// side by side reverses the far gap's current, crossed it repeats it, at
// 1x and 2x the segments.
TEST(EngineNetworks, PortsByPositionStayOnTheirPointsWhenRefined) {
    for (int refine : {1, 2}) {
        for (bool crossed : {false, true}) {
            SCOPED_TRACE(std::to_string(refine) + (crossed ? " crossed" : ""));
            Model m;
            m.wires = {wireAlongZ(20, 0.0, 0.25), wireAlongZ(20, 0.3, 0.25)};
            m.frequenciesMhz = {299.8};
            m.sources.push_back(VoltageSource{Site::atPosition(0, 0.5), {1.0, 0.0}});
            m.networks.push_back(
                line(Site::atPosition(0, 0.5), Site::atPosition(1, 0.5), 300.0, 0.5, crossed));
            m.options.refine = refine;
            const ModelResult r = analyseModel(m);
            ASSERT_TRUE(r.ok) << r.error;
            ASSERT_EQ(r.networkSites.size(), 1u);
            const PlacedSite one = r.networkSites[0].first, two = r.networkSites[0].second;
            EXPECT_EQ(one.wire, 0);
            EXPECT_EQ(two.wire, 1);
            EXPECT_EQ(one.point, 10 * refine);
            EXPECT_EQ(two.point, 10 * refine);
            const std::vector<C>& i = r.frequencies.at(0).pulseCurrents;
            const C fed = i.at(static_cast<size_t>(one.pulse - 1));
            const C far = i.at(static_cast<size_t>(two.pulse - 1));
            EXPECT_LT(std::abs(far - (crossed ? fed : -fed)), 1e-9 * std::abs(fed));
        }
    }
}

// Two wires crossing at their middles, joined there by lines of no length
// (the straight distance between the two pulses is 0): one such line ties
// the two gaps together and solves; two in parallel are a loop whose
// circulating current nothing fixes, and the report says the matrix is
// singular as it says it of a singular loaded matrix.
TEST(EngineNetworks, ALoopOfLinesIsReportedAsASingularMatrix) {
    Model m;
    ModelWire across = wireAlongZ(10, 0.0, 0.25);
    across.endOne = {0.0, -0.25, 0.0};
    across.endTwo = {0.0, 0.25, 0.0};
    m.wires = {wireAlongZ(10, 0.0, 0.25), across};
    m.frequenciesMhz = {299.8};
    m.sources.push_back(VoltageSource{Site::atPoint(0, 5), {1.0, 0.0}});
    const Network tie = line(Site::atPoint(0, 5), Site::atPoint(1, 5), 300.0, 0.0);
    for (int ties : {1, 2}) {
        SCOPED_TRACE(ties);
        m.networks.assign(static_cast<size_t>(ties), tie);
        std::ostringstream report;
        const ModelResult r = reportModel(m, report);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.frequencies.size(), 1u);
        const bool notice =
            report.str().find("*** Matrix is singular: no solution for this structure") !=
            std::string::npos;
        EXPECT_EQ(r.frequencies[0].singularMatrix, ties == 2);
        EXPECT_EQ(notice, ties == 2);
        if (ties == 1) {
            ASSERT_EQ(r.frequencies[0].sources.size(), 1u);
            EXPECT_TRUE(r.frequencies[0].sources[0].impedanceDefined);
        } else {
            EXPECT_TRUE(r.frequencies[0].sources.empty());
        }
    }
}

// Every fault of the networks is named at once, with the faults of their
// sites, beside the model's other faults.
TEST(EngineNetworks, RefusesEveryFaultyNetworkAtOnce) {
    Model m;
    m.wires = {wireAlongZ(10, 0.0, 0.25), wireAlongZ(10, 0.3, 0.25)};
    m.frequenciesMhz = {299.8};
    m.sources.push_back(VoltageSource{Site::atPoint(0, 5), {1.0, 0.0}});
    const Site a = Site::atPoint(0, 5), b = Site::atPoint(1, 5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Network slow = line(a, b, 300.0, 0.2);
    slow.velocityFactor = 0.0;
    Network shunted = line(a, b, 300.0, 0.2);
    shunted.shuntTwo = C(nan, 0.0);
    Network port;
    port.kind = Network::Kind::TwoPort;
    port.one = a;
    port.two = b;
    port.y12 = C(0.0, std::numeric_limits<double>::infinity());
    const struct {
        Network network;
        const char* reason;
    } cases[] = {
        {line(a, b, 0.0, 0.2),
         "Refused: network 0 needs a finite characteristic impedance above 0"},
        {line(a, b, 300.0, nan), "Refused: network 1 has a length that is not a finite number"},
        {slow, "Refused: network 2 needs a finite velocity factor above 0"},
        {shunted, "Refused: network 3 has a shunt admittance that is not a finite number"},
        {port, "Refused: network 4 has an admittance that is not a finite number"},
        {line(a, a, 300.0, 0.2), "Refused: network 5 has both ports on pulse 5"},
        {line(a, Site::atPoint(1, 10), 300.0, 0.2),
         "Refused: network 6 port two names segment point 10 of wire index 1, a free end"},
        // A negative impedance is a deck's way of writing a crossed line;
        // the model says crossed.
        {line(a, b, -50.0, 0.2),
         "Refused: network 7 needs a finite characteristic impedance above 0 (a line with a "
         "half twist is `crossed`)"},
    };
    for (const auto& c : cases) m.networks.push_back(c.network);
    const ModelResult r = analyseModel(m);
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.frequencies.empty());
    for (const auto& c : cases)
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.reason << "\n" << r.error;
}

// Sources on ports that a line of next to no electrical length ties
// together, a source on a port that a shunt of 1E300 S shorts, and a line
// of 1E-310 ohms ask for what the networks can hardly take. Whatever the
// rounding makes of them (a singular system, currents beyond the range of
// the reals, an excitation left unsolved, or finite currents), the run
// never says silently that no current flows or prints currents beyond the
// range without a warning, and the solve stays within the range of the
// reals on the way (the sanitizers run it).
TEST(EngineNetworks, SourcesTheNetworksCannotTakeAreWarnedOf) {
    auto check = [](const ModelResult& r) {
        ASSERT_TRUE(r.ok) << r.error;
        const FrequencyResult& f = r.frequencies[0];
        if (f.singularMatrix) return;
        bool finite = true;
        for (const C& i : f.pulseCurrents) finite = finite && std::isfinite(std::abs(i));
        bool fed = true;
        for (const FeedResult& s : f.sources) fed = fed && s.impedanceDefined;
        if (!finite || !fed) {
            EXPECT_FALSE(f.warningCodes.empty()) << finite << fed;
        }
    };
    Model m;
    m.wires = {wireAlongZ(10, 0.0, 0.25), wireAlongZ(10, 3.0, 0.25)};
    m.frequenciesMhz = {299.8};
    m.sources = {VoltageSource{Site::atPoint(0, 5), {1.0, 0.0}},
                 VoltageSource{Site::atPoint(1, 5), {2.0, 0.0}}};
    Network tie = line(Site::atPoint(0, 5), Site::atPoint(1, 5), 50.0, 0.3);
    tie.velocityFactor = 1e300;  // no electrical length: the two gaps tied
    m.networks = {tie};
    {
        SCOPED_TRACE("tied");
        check(analyseModel(m));
    }
    m.sources.pop_back();
    Network shorted = line(Site::atPoint(0, 5), Site::atPoint(1, 5), 50.0, 0.3);
    shorted.shuntOne = C(1e300, 0.0);
    const Network tiny = line(Site::atPoint(0, 5), Site::atPoint(1, 5), 1e-310, 0.3);
    for (const Network& n : {shorted, tiny}) {
        SCOPED_TRACE(n.impedance);
        m.networks = {n};
        check(analyseModel(m));
    }
    // A line of sound values solves with no warning and a defined impedance.
    m.networks = {line(Site::atPoint(0, 5), Site::atPoint(1, 5), 50.0, 0.3)};
    const ModelResult sound = analyseModel(m);
    ASSERT_TRUE(sound.ok);
    EXPECT_TRUE(sound.frequencies[0].warningCodes.empty());
    EXPECT_TRUE(sound.frequencies[0].sources[0].impedanceDefined);
}

// The report names every network after the loads, with its pulses and the
// values the solve takes, so that a report documents its input.
TEST(EngineNetworks, TheReportListsEveryNetwork) {
    Model m;
    m.wires = {wireAlongZ(10, 0.0, 0.25), wireAlongZ(10, 0.3, 0.25)};
    m.frequenciesMhz = {299.8};
    m.sources.push_back(VoltageSource{Site::atPoint(0, 5), {1.0, 0.0}});
    Network port;
    port.kind = Network::Kind::TwoPort;
    port.one = Site::atPoint(0, 5);
    port.two = Site::atPoint(1, 5);
    port.y11 = C(0.0, -0.02);
    port.y12 = C(0.0, 0.01);
    port.y22 = C(0.0, -0.02);
    m.networks = {line(Site::atPoint(0, 5), Site::atPoint(1, 5), 300.0, 0.0, true), port};
    std::ostringstream report;
    const ModelResult r = reportModel(m, report);
    ASSERT_TRUE(r.ok) << r.error;
    const std::string text = report.str();
    EXPECT_NE(text.find(" Network 1: transmission line, pulse 5 to pulse 14, 300 ohms, the "
                        "distance between the ports, velocity factor 1, crossed"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" Network 2: two-port, pulse 5 to pulse 14, Y11 (0, -0.02), Y12 (0, 0.01), "
                        "Y22 (0, -0.02) S"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace zantrix
