// The engine on the structured model: its values against the analysis of
// the same answers to the bit, the loads of R, L and C at each frequency,
// the placement of sites by wire and point, and its refusals, every reason
// at once.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis.h"
#include "app/engine.h"
#include "app/health.h"
#include "app/passes.h"
#include "app/precise_model.h"
#include "core/answers.h"
#include "core/records.h"
#include "farfield/pattern.h"
#include "matrix/assembly.h"
#include "solution/linear_solver.h"
#include "solution/source_values.h"
#include "tests/analysis_results.h"
#include "tests/program_runs.h"

namespace zantrix {
namespace {

using testing::bitsOf;

#define EXPECT_BITS(a, b) EXPECT_EQ(bitsOf(a), bitsOf(b)) << #a " = " << (a) << ", " #b " = " << (b)

// A dipole along z of the given segments, fed at its centre By::Point.
Model dipole(int segments, double frequencyMhz = 299.8) {
    Model m;
    ModelWire w;
    w.segments = segments;
    w.endOne = {0, 0, -0.25};
    w.endTwo = {0, 0, 0.25};
    w.radius = 0.001;
    m.wires.push_back(w);
    m.frequenciesMhz = {frequencyMhz};
    m.sources.push_back(VoltageSource{Site::atPoint(0, segments / 2), {1.0, 0.0}});
    return m;
}

// Two sources on a dipole (a multi-source case of the analysis).
const char* const kTwoSources =
    "1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n0.001\nN\n299.8\n1\nA\n2\n4 1 0\n6 0.5 90\n"
    "Y\nY\n0 30 7\n0 90 2\n1\n5 10 -20\nN\nN\nN\n";

struct EngineCase {
    const char* name;
    std::string answers;
};

std::vector<EngineCase> engineCases() {
    std::vector<EngineCase> cases;
    for (const char* name :
         {"dipole", "monopole", "loaded_dipole", "loop", "yagi", "beam", "scatterer"})
        cases.push_back({name, testing::exampleAnswers(std::string(name) + ".in")});
    cases.push_back(
        {"scatterer_ground", testing::readWholeFile(std::string(ZANTRIX_SOURCE_DIR) +
                                                    "/tests/golden/scatterer_ground.in")});
    cases.push_back({"two_sources", kTwoSources});
    // No power fed: the pattern's gain is undefined.
    cases.push_back({"no power",
                     "1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n0.001\nN\n299.8\n1\nA\n1\n5 0 0\n"
                     "N\nY\n0 30 7\n0 0 1\n0\nN\nN\nN\n"});
    // Beyond the written capacity and the order the library factorisation
    // starts at: a dipole of 201 pulses with a load.
    cases.push_back({"201 pulses",
                     "1\n202\n0 0 -0.25\n0\n0 0 0.25\n0\n0.001\nN\n299.8\n1\nA\n1\n"
                     "101 1 0\nY\nY\n0 45 5\n0 0 1\n1\n40 25 5\nN\nN\nN\n"});
    return cases;
}

// The values of the first pass of the answers as the precise arithmetic had
// them before the engine: the program's dialogue reads the answers into
// its single-precision model, and the double-precision model made from it
// (app/precise_model.h: the typed values widened, every step done again in
// double precision, as the health check's shadow still is) is solved.
AnalysisResult dialoguePrecise(const std::string& answers) {
    struct Discard : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
    } discard;
    std::ostream sink(&discard);
    Console console(sink, false);
    Report report(sink);
    std::istringstream in(answers);
    AnswerReader reader(in, console);
    Dialogue dialogue{console, report, reader, testing::fixedClock()};
    dialogue.refusalEndsDialogue = true;
    dialogue.pointsInSinglePrecision = false;
    AnalysisResult r;
    dialogue.warningCodes = &r.warningCodes;
    auto model = std::make_unique<ModelState>();
    setStartUpConstants(*model);
    applyPreciseCapacity(*model, 0, 0);
    runGeometryStage(*model, dialogue);
    askPassInput(*model, dialogue, PassEntry::ProgramControl);
    const auto precise = std::make_unique<PreciseModelState>();
    PreciseModelState& p = *precise;
    makePreciseStructure(*model, p);
    assembleMatrix(p);
    p.matrixSolved = 1;
    addLoads(p);
    r.ok = factorMatrix(p);
    if (!r.ok) return r;
    makePreciseExcitation(*model, p);
    makePreciseOutputOptions(*model, p);
    computeCurrents(p);
    computeInputPower(p);
    double power = 0.0;
    for (int s = 1; s <= p.sourceCount && p.problemKind != 'S'; ++s) {
        const BasicSourceData<double> d = sourceData(p, s, power);
        power = d.powerSum;
        r.sources.push_back(SourceResult{d.pulse, d.voltage.re, d.voltage.im, d.current.re,
                                         d.current.im, d.currentFlows, d.impedance.re,
                                         d.impedance.im, d.powerSum});
    }
    r.inputPower = p.inputPower;
    r.warningCodes.insert(r.warningCodes.end(), rangeWarnings(p).size(), "range");
    if (p.currentPrintoutAnswer != 'N') replaceZeroRealParts(p);
    for (int k = 1; k <= p.pulseCount; ++k)
        r.pulseCurrents.emplace_back(p.pulseCurrent(k).re, p.pulseCurrent(k).im);
    r.radarCrossSection = p.problemKind == 'S';
    if (p.patternAnswer != 'N') {
        r.gainUndefined = !forEachPatternPoint(p, [&r](const BasicPatternPoint<double>& q) {
            r.pattern.push_back(PatternRow{q.zenith, q.azimuth, q.vertical.level,
                                           q.horizontal.level,
                                           totalLevelDb(q.vertical.level, q.horizontal.level),
                                           q.vertical.phase, q.horizontal.phase});
        });
    }
    return r;
}

// For each structure, the engine's values on the model of the answers are
// those of the precise arithmetic on the widened typed values, every one
// to the bit, with the same warnings; so are those of the interface, which
// runs the engine.
TEST(Engine, EqualsThePreciseAnalysisToTheBit) {
    for (const EngineCase& c : engineCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.answers.empty());
        const AnalysisResult want = dialoguePrecise(c.answers);
        ASSERT_TRUE(want.ok);

        const ModelOrError model = readAnswerFile(c.answers);
        ASSERT_TRUE(model.ok) << model.error;
        const ModelResult e = analyseModel(model.model);
        ASSERT_TRUE(e.ok) << e.error;
        ASSERT_EQ(e.frequencies.size(), 1u);
        EXPECT_EQ(e.pulses.size(), want.pulseCurrents.size());
        testing::expectSameAnalysis(want, analysisResultOf(e));

        testing::expectSameAnalysis(want, analyse(model.model, Arithmetic::Precise));
    }
}

// ------------------------------------------------------------------ loads

constexpr double kTwoPi = 6.283185307179586;

// A trap's parallel L and C, and a series R, L, C, at two frequencies: the
// impedance each applied is the circuit's, jwL / (1 - w^2 L C) and
// R + j (wL - 1 / (wC)), evaluated independently here.
TEST(Engine, EvaluatesRlcLoadsAtEachFrequency) {
    const double l = 0.4e-6, cap = 2.0e-12, r = 12.0;
    Model m = dipole(10, 150.0);
    m.frequenciesMhz = {150.0, 310.0};
    Load trap{Site::atPoint(0, 3), Load::Kind::ParallelRLC, 0.0, 0.0, l, cap};
    Load series{Site::atPoint(0, 7), Load::Kind::SeriesRLC, r, 0.0, l, cap};
    Load lossyTrap{Site::atPoint(0, 2), Load::Kind::ParallelRLC, 5000.0, 0.0, l, 0.0};
    m.loads = {trap, series, lossyTrap};
    const ModelResult e = analyseModel(m);
    ASSERT_TRUE(e.ok) << e.error;
    ASSERT_EQ(e.frequencies.size(), 2u);
    for (const FrequencyResult& f : e.frequencies) {
        SCOPED_TRACE(f.frequencyMhz);
        const double w = kTwoPi * f.frequencyMhz * 1e6;
        const std::complex<double> trapZ{0.0, w * l / (1.0 - w * w * l * cap)};
        const std::complex<double> seriesZ{r, w * l - 1.0 / (w * cap)};
        // R in parallel with jwL: R (jwL) / (R + jwL).
        const std::complex<double> jwl{0.0, w * l};
        const std::complex<double> lossyZ = 5000.0 * jwl / (5000.0 + jwl);
        ASSERT_EQ(f.loadImpedances.size(), 3u);
        const std::complex<double> expected[3] = {trapZ, seriesZ, lossyZ};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(f.loadImpedances[k].real(), expected[k].real(),
                        1e-9 * std::abs(expected[k]))
                << k;
            EXPECT_NEAR(f.loadImpedances[k].imag(), expected[k].imag(),
                        1e-9 * std::abs(expected[k]))
                << k;
        }
    }
    // The trap is inductive below its resonance (178 MHz) and capacitive
    // above it: a conversion at the first frequency would keep its sign.
    EXPECT_GT(e.frequencies[0].loadImpedances[0].imag(), 0.0);
    EXPECT_LT(e.frequencies[1].loadImpedances[0].imag(), 0.0);
}

// A series L and C at their resonance leave only R: the currents are those
// of an impedance of R alone; and away from it those of R + jX at that
// frequency.
TEST(Engine, SeriesRlcMatchesItsImpedance) {
    const double f0 = 299.8, l = 50e-9;
    const double w0 = kTwoPi * f0 * 1e6;
    const double cap = 1.0 / (w0 * w0 * l);
    for (const double f : {f0, 250.0}) {
        SCOPED_TRACE(f);
        const double w = kTwoPi * f * 1e6;
        Model rlc = dipole(10, f);
        rlc.loads = {Load{Site::atPoint(0, 5), Load::Kind::SeriesRLC, 30.0, 0.0, l, cap}};
        Model plain = dipole(10, f);
        const double reactance = f == f0 ? 0.0 : w * l - 1.0 / (w * cap);
        plain.loads = {Load{Site::atPoint(0, 5), Load::Kind::Impedance, 30.0, reactance, 0.0, 0.0}};
        const ModelResult a = analyseModel(rlc);
        const ModelResult b = analyseModel(plain);
        ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
        const auto& ia = a.frequencies[0].pulseCurrents;
        const auto& ib = b.frequencies[0].pulseCurrents;
        ASSERT_EQ(ia.size(), ib.size());
        for (size_t k = 0; k < ia.size(); ++k)
            EXPECT_LT(std::abs(ia[k] - ib[k]), 1e-9 * std::abs(ib[4])) << k;
        EXPECT_NEAR(a.frequencies[0].sources[0].impedance.real(),
                    b.frequencies[0].sources[0].impedance.real(), 1e-6);
    }
    // At resonance the load is 30 ohms on top of the unloaded dipole's
    // feed: the real part of the input impedance rises by exactly that.
    Model rlc = dipole(10, f0);
    rlc.loads = {Load{Site::atPoint(0, 5), Load::Kind::SeriesRLC, 30.0, 0.0, l, cap}};
    const ModelResult loaded = analyseModel(rlc);
    const ModelResult bare = analyseModel(dipole(10, f0));
    ASSERT_TRUE(loaded.ok && bare.ok);
    EXPECT_NEAR(loaded.frequencies[0].sources[0].impedance.real() -
                    bare.frequencies[0].sources[0].impedance.real(),
                30.0, 1e-6);
}

// ------------------------------------------------------------------ sites

// A Yagi of three parallel wires, the feed By::Point at the centre of the
// driven element (wire index 1).
Model yagi(int reflectorSegments) {
    Model m;
    const double xs[3] = {-0.15, 0.0, 0.1};
    const double halves[3] = {0.26, 0.24, 0.22};
    const int segments[3] = {reflectorSegments, 10, 10};
    for (int i = 0; i < 3; ++i) {
        ModelWire w;
        w.tag = i + 1;
        w.segments = segments[i];
        w.endOne = {xs[i], 0, -halves[i]};
        w.endTwo = {xs[i], 0, halves[i]};
        w.radius = 0.002;
        m.wires.push_back(w);
    }
    m.frequenciesMhz = {299.8};
    m.sources.push_back(VoltageSource{Site::atPoint(1, 5), {1.0, 0.0}});
    return m;
}

// A feed by wire and point stays on its wire when another wire's segments
// change, and lands on the same pulse as the global number names.
TEST(Engine, PlacesSitesByWireAndPoint) {
    for (const int reflector : {8, 10, 15}) {
        SCOPED_TRACE(reflector);
        const ModelResult r = analyseModel(yagi(reflector));
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.sourceSites.size(), 1u);
        EXPECT_EQ(r.sourceSites[0].wire, 1);
        EXPECT_EQ(r.sourceSites[0].point, 5);
        EXPECT_EQ(r.sourceSites[0].pulse, reflector - 1 + 5);
        Model byPulse = yagi(reflector);
        byPulse.sources[0].site = Site::atPulse(reflector - 1 + 5);
        const ModelResult q = analyseModel(byPulse);
        ASSERT_TRUE(q.ok) << q.error;
        EXPECT_BITS(q.frequencies[0].sources[0].impedance.real(),
                    r.frequencies[0].sources[0].impedance.real());
        EXPECT_EQ(r.pulses[static_cast<size_t>(r.sourceSites[0].pulse - 1)].wire, 1);
    }
}

// A position along a wire goes to the nearest pulse of that wire, with its
// distance and a note; the ends' free points carry none, so a position at
// an end takes the last pulse.
TEST(Engine, PlacesPositionsOnTheNearestPulse) {
    struct Case {
        double fraction;
        int point;
        double shift;  // metres, on segments of 0.05 m
    } cases[] = {{0.5, 5, 0.0}, {0.33, 3, 0.015}, {0.37, 4, 0.015}, {0.0, 1, 0.05}, {1.0, 9, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        Model m = dipole(10);
        m.sources[0].site = Site::atPosition(0, c.fraction);
        const ModelResult r = analyseModel(m);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.sourceSites[0].point, c.point);
        EXPECT_EQ(r.sourceSites[0].pulse, c.point);
        EXPECT_NEAR(r.sourceSites[0].shift, c.shift, 1e-12);
        ASSERT_EQ(r.notes.size(), 1u);
        EXPECT_NE(r.notes[0].find("pulse " + std::to_string(c.point)), std::string::npos)
            << r.notes[0];
    }
}

// The free end of a wire that a later wire joins is fed on the junction's
// pulse, which belongs to the later wire.
TEST(Engine, PlacesAFreeEndOnItsJunction) {
    Model m = dipole(4);
    ModelWire arm;
    arm.segments = 4;
    arm.endOne = {0, 0, 0.25};
    arm.endTwo = {0.2, 0, 0.25};
    arm.joinOne = WireEnd{WireEnd::Join::Wire, 0, 2};
    arm.radius = 0.001;
    m.wires.push_back(arm);
    m.sources[0].site = Site::atPoint(0, 4);
    const ModelResult r = analyseModel(m);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sourceSites[0].pulse, 4);  // wire 0 carries pulses 1 to 3
    EXPECT_EQ(r.sourceSites[0].wire, 1);
    EXPECT_EQ(r.sourceSites[0].point, 0);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("junction"), std::string::npos) << r.notes[0];
}

// Refined K times, every wire has K times the segments, feeds given by
// point or by pulse stay on the same physical point, and the input
// impedance moves toward convergence (the dipole's reactance rises).
TEST(Engine, RefinesEveryWireKeepingTheFeeds) {
    Model m = dipole(10);
    m.loads = {Load{Site::atPulse(3), Load::Kind::Impedance, 5.0, 0.0, 0.0, 0.0}};
    const ModelResult once = analyseModel(m);
    m.options.refine = 3;
    const ModelResult thrice = analyseModel(m);
    ASSERT_TRUE(once.ok && thrice.ok) << thrice.error;
    EXPECT_EQ(once.pulses.size(), 9u);
    EXPECT_EQ(thrice.pulses.size(), 29u);
    EXPECT_EQ(thrice.sourceSites[0].point, 15);
    EXPECT_EQ(thrice.sourceSites[0].pulse, 15);
    EXPECT_EQ(thrice.loadSites[0].point, 9);
    ASSERT_FALSE(thrice.notes.empty());
    EXPECT_NE(thrice.notes[0].find("multiplied by 3"), std::string::npos);
    EXPECT_GT(thrice.frequencies[0].sources[0].impedance.imag(),
              once.frequencies[0].sources[0].impedance.imag());
}

// --------------------------------------------------------------- refusals

struct RefusalCase {
    const char* name;
    void (*spoil)(Model&);
    const char* reason;
};

// The model of the refusal cases: two wires meeting at a corner.
Model corner() {
    Model m = dipole(10);
    ModelWire arm;
    arm.segments = 6;
    arm.endOne = {0, 0, 0.25};
    arm.endTwo = {0.3, 0, 0.25};
    arm.joinOne = WireEnd{WireEnd::Join::Wire, 0, 2};
    arm.radius = 0.001;
    m.wires.push_back(arm);
    return m;
}

// Each fault alone is refused with its reason, naming the wire; all of
// them in one model are refused together, one line each.
TEST(Engine, RefusesEveryFaultAtOnce) {
    const RefusalCase cases[] = {
        {"no segments", [](Model& m) { m.wires[1].segments = 0; },
         "Refused: wire index 1: a wire needs at least 1 segment"},
        {"a later wire",
         [](Model& m) {
             m.wires[0].joinTwo = WireEnd{WireEnd::Join::Wire, 1, 1};
         },
         "Refused: wire index 0: end two is joined to wire index 1: a junction names an earlier "
         "wire"},
        {"itself", [](Model& m) { m.wires[1].joinOne.wire = 1; },
         "Refused: wire index 1: end one is joined to wire index 1: a junction names an earlier"},
        {"an index below 0", [](Model& m) { m.wires[1].joinOne.wire = -1; },
         "Refused: wire index 1: end one is joined to wire index -1: a junction names an "
         "earlier wire"},
        {"a position on no pulse",
         [](Model& m) {
             m.wires[1].segments = 0;
             m.sources[0].site = Site::atPosition(1, 0.5);
         },
         "Refused: source 0 names a position along wire index 1, which carries no pulse"},
        {"ends apart", [](Model& m) { m.wires[1].endOne.x = 0.01; },
         "Refused: wire index 1: connection 1 at end one of wire 2 joins end one"},
        {"lone pulse", [](Model& m) { m.wires[0].segments = 1; },
         "Refused: wire index 0: wire 1 would carry 0 pulses"},
        {"thick", [](Model& m) { m.wires[1].radius = 0.5; },
         "Refused: wire index 1: the radius 0.5 m is larger than the wire itself (0.3 m long)"},
        {"point outside", [](Model& m) { m.sources[0].site = Site::atPoint(1, 7); },
         "Refused: source 0 names segment point 7 of wire index 1, which has points 0 to 6"},
        {"free end", [](Model& m) { m.sources[0].site = Site::atPoint(1, 6); },
         "Refused: source 0 names segment point 6 of wire index 1, a free end"},
        {"pulse beyond", [](Model& m) { m.loads = {Load{Site::atPulse(16)}}; },
         "Refused: load 0 names pulse 16, but the pulse number must lie between 1 and 15"},
        {"frequency",
         [](Model& m) {
             m.frequenciesMhz = {100.0, 0.0};
         },
         "Refused: frequency 1 (0 MHz): the frequency must be above 0 MHz"},
        {"memory", [](Model& m) { m.options.memoryBytes = 16.0 * 14 * 14; },
         "Refused: the structure has 15 pulses: the structure holds at most 14 pulses (the "
         "matrix of 15 pulses needs"},
        {"ground in free space",
         [](Model& m) {
             m.wires[0].endOne.z = 0.0;
             m.wires[0].joinOne.join = WireEnd::Join::Ground;
         },
         "Refused: the environment: free space has no ground"},
        {"open trap",
         [](Model& m) {
             m.loads = {Load{Site::atPulse(2), Load::Kind::ParallelRLC}};
         },
         "Refused: load 0 is a parallel circuit without any element"},
        {"network",
         [](Model& m) {
             m.networks = {
                 Network{Network::Kind::TransmissionLine, Site::atPulse(2), Site::atPulse(3), 0.0}};
         },
         "Refused: network 0 needs a finite characteristic impedance above 0"},
    };
    Model all = corner();
    std::string reasons;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = corner();
        ASSERT_TRUE(analyseModel(m).ok);
        c.spoil(m);
        const ModelResult r = analyseModel(m);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.frequencies.empty());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
    // Faults that do not hide one another, all in one model.
    const char* const together[] = {"thick", "point outside", "frequency", "open trap", "network"};
    auto named = [&cases](const std::string& name) -> const RefusalCase& {
        for (const RefusalCase& c : cases)
            if (name == c.name) return c;
        ADD_FAILURE() << "no case " << name;
        return cases[0];
    };
    for (const char* name : together) named(name).spoil(all);
    all.loads.push_back(Load{Site::atPulse(16)});
    const ModelResult r = analyseModel(all);
    ASSERT_FALSE(r.ok);
    for (const char* name : together)
        EXPECT_NE(r.error.find(named(name).reason), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("Refused: load 1 names pulse 16, but the pulse number must lie between "
                           "1 and 15"),
              std::string::npos)
        << r.error;
    size_t lines = 0;
    for (size_t at = 0; (at = r.error.find("Refused: ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 6u) << r.error;
}

// ----------------------------------------------------------------- report

std::string reportOf(const Model& m) {
    std::ostringstream out;
    reportModel(m, out, testing::fixedClock());
    return out.str();
}

// The report of the model of an answer file is the program's own OUTPUT of
// those answers in the precise arithmetic, byte for byte.
TEST(EngineReport, IsTheProgramsPreciseReport) {
    for (const EngineCase& c : engineCases()) {
        SCOPED_TRACE(c.name);
        const testing::ProgramRun program =
            testing::runInProcess(c.answers, testing::fixedClock(), Arithmetic::Precise);
        ASSERT_EQ(program.status, 0) << program.console;
        const ModelOrError model = readAnswerFile(c.answers);
        ASSERT_TRUE(model.ok) << model.error;
        EXPECT_EQ(reportOf(model.model), program.report);
    }
}

// Several frequencies and patterns: the passes the program writes for
// "Change Pattern" and "Change Control" answered with the same structure.
TEST(EngineReport, WritesAPassForEachFrequencyAndPattern) {
    const std::string first =
        "2\n6\n0 0 0\n-1\n0 0 0.3\n0\n0.002\n5\n0 0 0.3\n1\n0.2 0 0.3\n0\n0.002\nN\n";
    const std::string pass = "2\nA\n1\n1 1 0\nY\nY\n0 30 4\n0 0 1\n1\n4 50 10\n";
    const std::string answers = first + "200\n" + pass + "Y\n90 0 1\n0 45 3\nN\nN\nY\n" + "150\n" +
                                pass + "Y\n90 0 1\n0 45 3\nN\nN\nN\n";
    const testing::ProgramRun program =
        testing::runInProcess(answers, testing::fixedClock(), Arithmetic::Precise);
    ASSERT_EQ(program.status, 0) << program.console;

    ModelOrError model = readAnswerFile(answers);
    ASSERT_TRUE(model.ok) << model.error;
    model.model.frequenciesMhz.push_back(150.0);
    model.model.patterns.push_back(PatternRequest{{90, 0, 1}, {0, 45, 3}});
    EXPECT_EQ(reportOf(model.model), program.report);
}

// A load of L and C is echoed at each frequency's pass as the resistance and
// reactance it has there.
TEST(EngineReport, EchoesEachLoadAtItsFrequency) {
    const double l = 0.4e-6, cap = 2.0e-12;
    Model m = dipole(10, 150.0);
    m.frequenciesMhz = {150.0, 310.0};
    m.loads = {Load{Site::atPoint(0, 3), Load::Kind::ParallelRLC, 0.0, 0.0, l, cap}};
    const std::string report = reportOf(m);
    std::vector<std::string> echoes;
    for (size_t at = 0; (at = report.find(" Load No. = ", at)) != std::string::npos; ++at)
        echoes.push_back(report.substr(at, report.find('\r', at) - at));
    ASSERT_EQ(echoes.size(), 2u) << report;
    for (size_t k = 0; k < 2; ++k) {
        const double w = kTwoPi * m.frequenciesMhz[k] * 1e6;
        const float x = static_cast<float>(w * l / (1.0 - w * w * l * cap));
        EXPECT_EQ(echoes[k], Fmt(" Load No. = ")
                                 .i(1, 2)
                                 .t(" Pulse No. = ")
                                 .i(3, 3)
                                 .t(" Resistance = ")
                                 .f(0.0f, 11, 4)
                                 .t(" Reactance = ")
                                 .f(x, 12, 4)
                                 .str());
    }
}

// A refused model's report holds its refusal, each reason on its line.
TEST(EngineReport, OfARefusedModelIsItsRefusal) {
    Model m = dipole(10);
    m.frequenciesMhz = {-1.0};
    m.sources[0].site = Site::atPulse(12);
    EXPECT_EQ(reportOf(m),
              " Refused: frequency 0 (-1 MHz): the frequency must be above 0 MHz\r\n"
              " Refused: source 0 names pulse 12, but the pulse number must lie between 1 and "
              "9\r\n");
}

// A radius as long as its wire in single precision, where the dialogue
// takes it, is longer than the wire in double precision, where the engine
// refuses it: the program's precise run then solves the typed values
// widened, and the interface, which is the engine, refuses.
TEST(EngineDialogue, SolvesAStructureAtTheEdgeOfARuleAsTyped) {
    // The wire is 0.500001 m long in single precision and 0.5000009999 m
    // in double; the radius is the single-precision length.
    const std::string answers =
        "1\n4\n0 0 0\n0\n0.001 0.5 0\n0\n0.500001\nN\n299.8\n1\nA\n1\n2 1 0\nN\nN\n0\nN\nN\nN\n";
    const testing::ProgramRun run =
        testing::runInProcess(answers, testing::fixedClock(), Arithmetic::Precise);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.report.find("Matrix is singular"), std::string::npos);
    EXPECT_NE(run.report.find("Impedance = "), std::string::npos) << run.report;
    const ModelOrError read = readAnswerFile(answers);
    ASSERT_TRUE(read.ok) << read.error;
    const AnalysisResult refused = analyse(read.model, Arithmetic::Precise);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("is larger than the wire itself"), std::string::npos)
        << refused.error;
}

}  // namespace
}  // namespace zantrix
