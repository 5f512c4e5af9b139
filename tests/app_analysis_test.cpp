// The analysis interface: its values against the golden reports of the
// examples, its refusals as values, and calls from several threads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/analysis.h"
#include "app/passes.h"
#include "core/records.h"
#include "tests/analysis_results.h"
#include "tests/program_runs.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using Records = std::vector<std::string>;

std::string goldenFile(const std::string& name) {
    return testing::readWholeFile(std::string(ZANTRIX_SOURCE_DIR) + "/tests/golden/" + name);
}

// The answers of a golden case: tests/golden/NAME.in, or the example.
std::string caseAnswers(const std::string& name) {
    std::string answers = goldenFile(name + ".in");
    return answers.empty() ? testing::exampleAnswers(name + ".in") : answers;
}

// The records of the first pass of a golden report: up to its end time.
Records firstPassRecords(const std::string& report) {
    Records recs;
    size_t start = 0;
    for (size_t at; (at = report.find("\r\n", start)) != std::string::npos; start = at + 2) {
        recs.push_back(report.substr(start, at - start));
        if (recs.back().rfind(" End Time = ", 0) == 0) break;
    }
    return recs;
}

// The index of the first record that ends with `text`, or recs.size().
size_t recordEndingWith(const Records& recs, const std::string& text) {
    for (size_t i = 0; i < recs.size(); ++i) {
        const std::string& r = recs[i];
        if (r.size() >= text.size() && r.compare(r.size() - text.size(), text.size(), text) == 0)
            return i;
    }
    return recs.size();
}

Records recordsFrom(const Records& recs, size_t from, size_t count) {
    if (from > recs.size()) from = recs.size();
    const size_t end = std::min(recs.size(), from + count);
    return Records(recs.begin() + static_cast<long>(from), recs.begin() + static_cast<long>(end));
}

// A value of a result as the report of its arithmetic holds it: a float in
// the default arithmetic, the double itself in the precise one.
template <typename Real>
Real held(double v) {
    return static_cast<Real>(v);
}

uint64_t doubleBits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The Source Data lines of a result, in the report's fields.
template <typename Real>
Records sourceLines(const AnalysisResult& r) {
    Records recs;
    for (const SourceResult& s : r.sources) {
        recs.push_back(Fmt().x(10).t("Pulse     = ").i(s.pulse, 3).str());
        recs.push_back(Fmt()
                           .x(10)
                           .t("Voltage   =  ")
                           .f(held<Real>(s.voltageRe), 10, 5)
                           .t(" +j ")
                           .f(held<Real>(s.voltageIm), 10, 5)
                           .t(" volts")
                           .str());
        recs.push_back(Fmt()
                           .x(10)
                           .t("Current   =  ")
                           .f(held<Real>(s.currentRe), 10, 7)
                           .t(" +j ")
                           .f(held<Real>(s.currentIm), 10, 7)
                           .t(" amps")
                           .str());
        recs.push_back(
            s.impedanceDefined
                ? Fmt()
                      .x(10)
                      .t("Impedance = ")
                      .f(held<Real>(s.impedanceRe), 11, 4)
                      .t(" +j ")
                      .f(held<Real>(s.impedanceIm), 11, 4)
                      .t(" ohms")
                      .str()
                : Fmt().x(10).t("Impedance = undefined: no current flows at this source").str());
        recs.push_back(
            Fmt().x(10).t("Power     = ").f(held<Real>(s.power), 11, 7).t(" watts").str());
    }
    return recs;
}

// The same lines as the report holds them: the five value lines of each block.
Records reportSourceLines(const Records& pass) {
    Records recs;
    for (size_t i = 0; i < pass.size(); ++i) {
        if (pass[i].find("***Source Data ***") == std::string::npos) continue;
        const Records block = recordsFrom(pass, i + 2, 5);
        recs.insert(recs.end(), block.begin(), block.end());
    }
    return recs;
}

// The real and imaginary fields of the current table rows.
template <typename Real>
Records currentFields(const AnalysisResult& r) {
    Records recs;
    for (size_t k = 0; k < r.pulseCurrents.size(); ++k) {
        recs.push_back(Fmt()
                           .x(2)
                           .i(static_cast<long>(k + 1), 4)
                           .x(10)
                           .f(held<Real>(r.pulseCurrents[k].first), 10, 7)
                           .x(7)
                           .f(held<Real>(r.pulseCurrents[k].second), 10, 7)
                           .str());
    }
    return recs;
}

template <typename Real>
Records patternRows(const AnalysisResult& r) {
    Records recs;
    for (const PatternRow& p : r.pattern) {
        recs.push_back(Fmt()
                           .x(4)
                           .f(held<Real>(p.zenith), 5, 1)
                           .x(6)
                           .f(held<Real>(p.azimuth), 5, 1)
                           .x(6)
                           .f(held<Real>(p.horizontal), 8, 3)
                           .x(5)
                           .f(held<Real>(p.horizontalPhase), 6, 1)
                           .x(8)
                           .f(held<Real>(p.vertical), 8, 3)
                           .x(6)
                           .f(held<Real>(p.verticalPhase), 6, 1)
                           .str());
    }
    return recs;
}

AnalysisResult analyseAnswers(const std::string& answers) {
    const ModelOrError read = readAnswerFile(answers);
    EXPECT_TRUE(read.ok) << read.error;
    return analyse(read.model, Arithmetic::Written);
}

// ------------------------------------------------------- against the reports

// Every Source Data line, current (real and imaginary field) and pattern row
// of a result, printed in the report's field from the values as the report
// of its arithmetic (Real) holds them, against the first pass of a report.
template <typename Real>
void expectValuesPrintAs(const Records& pass, const AnalysisResult& r) {
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(r.singularMatrix);

    EXPECT_EQ(sourceLines<Real>(r), reportSourceLines(pass));
    if (!r.sources.empty()) {
        EXPECT_EQ(r.inputPower, r.sources.back().power);
    }

    const size_t table = recordEndingWith(pass, "*** Current data ***");
    if (table < pass.size()) {
        Records printed = recordsFrom(pass, table + 3, r.pulseCurrents.size() + 1);
        for (std::string& row : printed) row = row.substr(0, 43);  // pulse, real and imaginary
        printed.resize(std::min(printed.size(), r.pulseCurrents.size()));
        EXPECT_EQ(currentFields<Real>(r), printed);
        // The precise report names the pulses' wires and points right after
        // the rows.
        const Records after =
            std::is_same_v<Real, double>
                ? Records{" Pulses by wire and segment point (point 0 is the wire's end one):"}
                : Records{"  "};
        EXPECT_EQ(recordsFrom(pass, table + 3 + r.pulseCurrents.size(), 1), after)
            << "the table has more rows than the result has pulses";
    }

    const std::string patternTitle =
        r.radarCrossSection ? "*** Radar Cross Section Data ***" : "*** Antenna Pattern Data ***";
    const size_t heading = recordEndingWith(pass, patternTitle);
    if (heading < pass.size()) {
        ASSERT_FALSE(r.pattern.empty());
        EXPECT_EQ(patternRows<Real>(r), recordsFrom(pass, heading + 3, r.pattern.size()));
        EXPECT_EQ(recordsFrom(pass, heading + 3 + r.pattern.size(), 1), Records{"  "})
            << "the report has more rows than the result";
    } else {
        EXPECT_TRUE(r.pattern.empty());
    }
}
class AnalysisOfGoldenRun : public ::testing::TestWithParam<const char*> {};

// The first pass of every golden run, read from its answers and analysed:
// each value, printed in the report's field, gives the report's characters.
TEST_P(AnalysisOfGoldenRun, ValuesPrintAsTheReportOfTheFirstPass) {
    const std::string name = GetParam();
    const Records pass = firstPassRecords(goldenFile(name + ".OUTPUT"));
    ASSERT_FALSE(pass.empty());
    const AnalysisResult r = analyseAnswers(caseAnswers(name));
    expectValuesPrintAs<float>(pass, r);
}

INSTANTIATE_TEST_SUITE_P(Examples, AnalysisOfGoldenRun,
                         ::testing::Values("dipole", "monopole", "beam", "loop", "loaded_dipole",
                                           "scatterer", "scatterer_ground", "changes",
                                           "zero_wires"));

// ------------------------------------------------------- input as values

// The example dipole.in as a model, its reals those single precision holds.
Model dipoleInput() {
    Model in;
    ModelWire wire;
    wire.segments = 10;
    wire.endOne = {0.0, 0.0, -0.25};
    wire.endTwo = {0.0, 0.0, 0.25};
    wire.radius = 0.001f;
    in.wires = {wire};
    in.frequenciesMhz = {299.8f};
    in.sources = {polarSource(Site::atPulse(5), 1.0, 0.0)};
    in.patterns = {PatternRequest{AngleSpan{0.0, 10.0, 19}, AngleSpan{0.0, 0.0, 1}}};
    return in;
}

void expectSameWire(const ModelWire& a, const ModelWire& b) {
    EXPECT_EQ(a.segments, b.segments);
    EXPECT_EQ(a.joinOne.join, b.joinOne.join);
    EXPECT_EQ(a.joinTwo.join, b.joinTwo.join);
    const double av[] = {a.endOne.x, a.endOne.y, a.endOne.z, a.endTwo.x,
                         a.endTwo.y, a.endTwo.z, a.radius};
    const double bv[] = {b.endOne.x, b.endOne.y, b.endOne.z, b.endTwo.x,
                         b.endTwo.y, b.endTwo.z, b.radius};
    for (size_t k = 0; k < std::size(av); ++k) EXPECT_EQ(doubleBits(av[k]), doubleBits(bv[k])) << k;
}

// The example typed as an answer file and the same pass given as values are
// one analysis; the file reading gives back exactly the values.
TEST(Analysis, InputAsValuesEqualsTheAnswerFile) {
    const ModelOrError read = readAnswerFile(testing::exampleAnswers("dipole.in"));
    ASSERT_TRUE(read.ok) << read.error;
    const Model given = dipoleInput();
    ASSERT_EQ(read.model.wires.size(), 1u);
    expectSameWire(read.model.wires[0], given.wires[0]);
    ASSERT_EQ(read.model.sources.size(), 1u);
    EXPECT_EQ(read.model.sources[0].site.by, Site::By::Pulse);
    EXPECT_EQ(read.model.sources[0].site.pulse, 5);
    EXPECT_TRUE(read.model.sources[0].polar);
    EXPECT_EQ(read.model.sources[0].magnitude, 1.0);
    ASSERT_EQ(read.model.patterns.size(), 1u);
    EXPECT_EQ(read.model.patterns[0].zenith.count, 19);
    EXPECT_EQ(read.model.patterns[0].zenith.step, 10.0);
    for (Arithmetic arithmetic : {Arithmetic::Written, Arithmetic::Precise})
        testing::expectSameAnalysis(analyse(given, arithmetic), analyse(read.model, arithmetic));
}

// A radius that no answer in the 8 columns of the radius can hold reaches the
// method as given: it does not analyse as the nearest one the columns hold.
TEST(Analysis, ValuesReachTheMethodExactly) {
    Model in = dipoleInput();
    in.wires[0].radius = 0.00123456789f;
    const AnalysisResult exact = analyse(in, Arithmetic::Written);
    in.wires[0].radius = 0.001235f;  // "0.001235", the nearest 8-column answer
    const AnalysisResult typed = analyse(in, Arithmetic::Written);
    ASSERT_TRUE(typed.ok && exact.ok);
    EXPECT_NE(typed.sources[0].impedanceRe, exact.sources[0].impedanceRe);
}

// Without the current table a zero real part stays 0: only the printed
// table puts its stand-in into the model.
TEST(Analysis, StandInForZeroRealPartsOnlyWhenTheTableIsPrinted) {
    const struct {
        char answer;
        bool replaced;
    } cases[] = {{'Y', true}, {'n', true}, {' ', true}, {'y', true}, {'N', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto model = testing::freshModel();
        model->pulseCount = 2;
        model->pulseCurrent(1) = Complex{0.0f, 0.25f};
        model->pulseCurrent(2) = Complex{0.5f, 0.0f};
        model->currentPrintoutAnswer = c.answer;
        ArithmeticState state(Arithmetic::Default);
        settlePrintedCurrents(*model, state);
        EXPECT_EQ(model->pulseCurrent(1).re, c.replaced ? 1.0E-10f : 0.0f);
        EXPECT_EQ(model->pulseCurrent(2).re, 0.5f);
    }
}

// The Source Data values are those printed before the current table puts
// 1.0E-10 in place of a zero real part: a source of 0 volts carries no
// current and has no impedance, as the program reports, while the pulse
// currents are those of the table.
TEST(Analysis, SourceValuesAreTakenBeforeTheCurrentsAreSettled) {
    Model in = dipoleInput();
    in.sources[0] = polarSource(Site::atPulse(5), 0.0, 0.0);
    for (Arithmetic arithmetic : {Arithmetic::Default, Arithmetic::Precise}) {
        const AnalysisResult r = analyse(in, arithmetic);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.sources.size(), 1u);
        EXPECT_FALSE(r.sources[0].impedanceDefined);
        EXPECT_EQ(r.sources[0].currentRe, 0.0);
        ASSERT_EQ(r.pulseCurrents.size(), 9u);
        EXPECT_EQ(static_cast<float>(r.pulseCurrents[4].first), 1.0E-10f);
    }
}

// The dipole along z has no E-phi field: the total is the vertical level.
// Where both components have a field the total is their power sum.
TEST(Analysis, TotalLevelIsThePowerSumOfTheComponents) {
    const AnalysisResult dipole = analyse(dipoleInput(), Arithmetic::Written);
    ASSERT_TRUE(dipole.ok);
    for (const PatternRow& p : dipole.pattern) {
        EXPECT_EQ(p.horizontal, -999.0);
        EXPECT_EQ(p.total, p.vertical);
    }
    const AnalysisResult scatterer = analyseAnswers(caseAnswers("scatterer_ground"));
    ASSERT_TRUE(scatterer.ok);
    bool both = false;
    for (const PatternRow& p : scatterer.pattern) {
        if (p.horizontal <= -999.0 || p.vertical <= -999.0) continue;
        both = true;
        const double sum = std::pow(10.0, p.horizontal / 10) + std::pow(10.0, p.vertical / 10);
        EXPECT_NEAR(p.total, 10.0 * std::log10(sum), 1e-9);
        EXPECT_GE(p.total, std::max(p.horizontal, p.vertical) - 1e-12);
    }
    EXPECT_TRUE(both) << "no row with both components";
}

// An antenna fed no power has no gain: the pattern is empty, the rest stands.
TEST(Analysis, PatternOfAnAntennaWithoutPowerIsUndefined) {
    Model in = dipoleInput();
    in.sources.clear();
    const AnalysisResult r = analyse(in, Arithmetic::Written);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.gainUndefined);
    EXPECT_TRUE(r.pattern.empty());
    EXPECT_EQ(r.inputPower, 0.0);
    EXPECT_EQ(r.pulseCurrents.size(), 9u);
}

// ------------------------------------------------------- errors as values

// Runs f with the standard output and error captured; returns what they got.
template <class F>
std::string captured(F f) {
    std::ostringstream out;
    std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* oldErr = std::cerr.rdbuf(out.rdbuf());
    f();
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return out.str();
}

TEST(Analysis, RefusedInputComesBackAsTheRefusalText) {
    struct Case {
        const char* name;
        void (*change)(Model&);
        const char* error;
    };
    const Case cases[] = {
        {"27 wires", [](Model& in) { in.wires.assign(27, in.wires[0]); },
         "from 0 to 26 wires: the tables hold 26 wires"},
        {"no segments", [](Model& in) { in.wires[0].segments = 0; },
         "a wire needs at least 1 segment"},
        {"one segment, both ends free", [](Model& in) { in.wires[0].segments = 1; },
         "wire 1 would carry 0 pulses, a wire needs at least 2: give it at least 3 segments"},
        {"a join to a later wire",
         [](Model& in) {
             in.wires[0].joinTwo = WireEnd{WireEnd::Join::Wire, 1, 1};
         },
         "connection 2 is no wire end for wire 1: type 0 (free) or -1 (ground)"},
        {"a join to itself",
         [](Model& in) {
             in.wires[0].joinTwo = WireEnd{WireEnd::Join::Wire, 0, 2};
         },
         "wire index 0 joins itself or no wire end: the dialogue joins a wire to the ends of "
         "earlier wires"},
        {"zero length", [](Model& in) { in.wires[0].endTwo.z = in.wires[0].endOne.z; },
         "wire 1 has zero length: end two must differ from end one"},
        {"radius 0", [](Model& in) { in.wires[0].radius = 0.0; },
         "the radius must be greater than 0"},
        {"frequency 0", [](Model& in) { in.frequenciesMhz = {0.0}; },
         "the frequency must be above 0 MHz"},
        {"two frequencies",
         [](Model& in) {
             in.frequenciesMhz = {299.8, 300.0};
         },
         "analyse takes a model of one frequency (this one has 2); analyseModel takes several"},
        {"a real ground in the written arithmetic",
         [](Model& in) { in.environment.kind = Environment::Kind::RealGround; },
         "a real ground (3) is computed in the precise arithmetic only: run with --precise, or "
         "answer 1 (free space) or 2 (perfect ground)"},
        {"a wire conductivity in the written arithmetic",
         [](Model& in) { in.wires[0].conductivity = 5.8E7; },
         "a wire conductivity is computed in the precise arithmetic only"},
        {"a network",
         [](Model& in) {
             in.networks.push_back(Network{});
             in.networks.back().one = Site::atPulse(2);
             in.networks.back().two = Site::atPulse(8);
         },
         "a network is computed in the precise arithmetic only"},
        {"a refinement", [](Model& in) { in.options.refine = 2; },
         "a refinement of the segments is computed in the precise arithmetic only"},
        {"two patterns", [](Model& in) { in.patterns.push_back(in.patterns[0]); },
         "the written arithmetic computes one pattern a pass; analyseModel computes several"},
        {"a source on a free end", [](Model& in) { in.sources[0].site = Site::atPoint(0, 10); },
         "source 0 names segment point 10 of wire index 0, a free end, which carries no pulse "
         "(its pulses lie on points 1 to 9)"},
        {"a trap",
         [](Model& in) {
             Load trap;
             trap.site = Site::atPulse(3);
             trap.kind = Load::Kind::ParallelRLC;
             trap.inductance = 1E-6;
             trap.capacitance = 1E-12;
             in.loads = {trap};
         },
         "a load of R, L and C evaluated at each frequency is computed in the precise "
         "arithmetic only; give its resistance and reactance"},
        {"73 sources", [](Model& in) { in.sources.assign(73, in.sources[0]); },
         "from 0 to 72 excitations"},
        {"source pulse 10 of 9", [](Model& in) { in.sources[0].site = Site::atPulse(10); },
         "the pulse number must lie between 1 and 9"},
        {"load pulse 0",
         [](Model& in) {
             Load load;
             load.site = Site::atPulse(0);
             load.resistance = 50.0;
             in.loads = {load};
         },
         "the pulse number must lie between 1 and 9"},
        {"73 loads",
         [](Model& in) {
             Load load;
             load.site = Site::atPulse(1);
             load.resistance = 1.0;
             in.loads.assign(73, load);
         },
         "from 0 to 72 loads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model in = dipoleInput();
        c.change(in);
        AnalysisResult r;
        EXPECT_EQ(captured([&] { r = analyse(in, Arithmetic::Written); }), "");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.sources.empty() && r.pattern.empty() && r.pulseCurrents.empty());
    }
}

// A site by wire and point or by position is the pulse the engine places it
// on, in either arithmetic: the dipole's centre is point 5 of its wire,
// halfway along it, pulse 5.
TEST(Analysis, SitesByPointOrPositionAreTheirPulses) {
    for (Arithmetic arithmetic : {Arithmetic::Written, Arithmetic::Precise}) {
        const AnalysisResult byPulse = analyse(dipoleInput(), arithmetic);
        for (const Site& site : {Site::atPoint(0, 5), Site::atPosition(0, 0.5)}) {
            Model in = dipoleInput();
            in.sources[0].site = site;
            Load load;
            load.site = site;
            in.loads = {load};  // 0 ohms: the same pass
            testing::expectSameAnalysis(analyse(in, arithmetic), byPulse);
        }
    }
}

// A source given by its volts alone is taken by the written arithmetic at
// their magnitude and phase: 1 + j0 volts is the dipole's 1 volt at 0
// degrees, bit for bit.
TEST(Analysis, WrittenArithmeticTakesVoltsAsMagnitudeAndPhase) {
    Model byVolts = dipoleInput();
    byVolts.sources[0] = VoltageSource{Site::atPulse(5), {1.0, 0.0}};
    testing::expectSameAnalysis(analyse(byVolts, Arithmetic::Written),
                                analyse(dipoleInput(), Arithmetic::Written));
    Model turned = dipoleInput();
    turned.sources[0] = VoltageSource{Site::atPulse(5), {0.0, 2.0}};
    const AnalysisResult r = analyse(turned, Arithmetic::Written);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NEAR(r.sources[0].voltageRe, 0.0, 1e-6);
    EXPECT_NEAR(r.sources[0].voltageIm, 2.0, 1e-6);
}

// ------------------------------------------------------- the two arithmetics

// The 40 m dipole (20.6 m of 1 mm wire, 20 segments, 7.1 MHz) from z = 39.7
// to 60.3 m, where single precision moves its reactance by some 4 ohms, with
// the current table and a pattern cut.
const char* const kDipoleFiftyMetresUp =
    "1\n20\n0 0 39.7\n0\n0 0 60.3\n0\n0.001\nN\n7.1\n1\nA\n1\n10 1 0\nY\nY\n"
    "0 15 13\n0 0 1\n0\nN\nN\nN\n";

// The precise analysis is the program's --precise: every value it returns,
// printed in the report's field, gives the characters of the precise report
// (the dipole far from the origin that the default arithmetic fails, and
// both scatterers).
// A 20 m dipole of copper 5 m over average soil, and a wire over it lit by a
// plane wave falling at 40 degrees from the vertical.
const char* const kCopperDipoleOverSoil =
    "1\n20\n-5.04 0 5\n0\n5.04 0 5\n0\n0.001\nN\n14.15\n3\n13 0.005\nA\n1\n10 1 0\nY\nY\n"
    "0 15 7\n0 90 2\n0\n5.8E7\nN\nN\nN\n";
const char* const kScattererOverSoil =
    "1\n20\n-0.25 0 0.3\n0\n0.25 0 0.3\n0\n0.001\nN\n299.8\n3\n13 0.005\nS\n140 210\n-45\n"
    "Y\nY\n0 30 4\n0 90 2\n0\n\nN\nN\nN\n";

TEST(Analysis, PreciseValuesPrintAsTheProgramRunWithPrecise) {
    for (const std::string& answers :
         {std::string(kDipoleFiftyMetresUp), caseAnswers("scatterer"),
          caseAnswers("scatterer_ground"), std::string(kCopperDipoleOverSoil),
          std::string(kScattererOverSoil)}) {
        SCOPED_TRACE(answers.substr(0, 40));
        const testing::ProgramRun program = testing::runBinary(answers, "--precise");
        ASSERT_EQ(program.status, 0) << program.console;
        const Records pass = firstPassRecords(program.report);
        const ModelOrError read = readAnswerFile(answers);
        ASSERT_TRUE(read.ok) << read.error;
        const AnalysisResult precise = analyse(read.model, Arithmetic::Precise);
        expectValuesPrintAs<double>(pass, precise);
        EXPECT_TRUE(precise.health.sound) << precise.health.message;
    }
}

// The reading carries a real ground with its constants and the wires'
// conductivity into the model; without them the precise analysis would be
// that of free space and perfect wires.
TEST(ReadAnswerFile, CarriesARealGroundAndTheWiresConductivity) {
    const ModelOrError model = readAnswerFile(kCopperDipoleOverSoil);
    ASSERT_TRUE(model.ok) << model.error;
    EXPECT_EQ(model.model.environment.kind, Environment::Kind::RealGround);
    EXPECT_EQ(model.model.environment.relativePermittivity, 13.0);
    EXPECT_EQ(model.model.environment.conductivity, double(0.005f));
    ASSERT_EQ(model.model.wires.size(), 1u);
    EXPECT_EQ(model.model.wires[0].conductivity, double(5.8E7f));

    // An empty conductivity answer is a perfect conductor.
    const ModelOrError perfect = readAnswerFile(kScattererOverSoil);
    ASSERT_TRUE(perfect.ok) << perfect.error;
    ASSERT_EQ(perfect.model.wires.size(), 1u);
    EXPECT_EQ(perfect.model.wires[0].conductivity, 0.0);
    EXPECT_EQ(perfect.model.environment.kind, Environment::Kind::RealGround);
    EXPECT_EQ(perfect.model.problem, Model::Problem::Scatterer);
}

TEST(Analysis, PreciseDipoleFarFromTheOriginHasTheImpedanceOfTheOneAtIt) {
    const ModelOrError moved = readAnswerFile(kDipoleFiftyMetresUp);
    ASSERT_TRUE(moved.ok) << moved.error;
    Model centred = moved.model;
    centred.wires[0].endOne.z = -10.3f;
    centred.wires[0].endTwo.z = 10.3f;
    const AnalysisResult a = analyse(moved.model, Arithmetic::Precise);
    const AnalysisResult b = analyse(centred, Arithmetic::Precise);
    const AnalysisResult single = analyse(moved.model, Arithmetic::Written);
    ASSERT_TRUE(a.ok && b.ok && single.ok);
    // A resonant half-wave dipole: some 72 ohms, a few ohms inductive (nec2c
    // gives 72.70 + j4.29 at 21 segments).
    EXPECT_NEAR(b.sources[0].impedanceRe, 72.04, 0.5);
    EXPECT_NEAR(b.sources[0].impedanceIm, 1.32, 0.5);
    EXPECT_NEAR(a.sources[0].impedanceRe, b.sources[0].impedanceRe, 0.01);
    EXPECT_NEAR(a.sources[0].impedanceIm, b.sources[0].impedanceIm, 0.01);
    EXPECT_GT(std::hypot(single.sources[0].impedanceRe - a.sources[0].impedanceRe,
                         single.sources[0].impedanceIm - a.sources[0].impedanceIm),
              1.0);
}

// The default run reports the health check: the warning of the program,
// without its "Warning: ", for the dipole far from the origin; sound for
// every example.
TEST(Analysis, HealthIsTheCheckOfTheProgram) {
    const testing::ProgramRun program = testing::runInProcess(kDipoleFiftyMetresUp);
    const size_t at = program.console.find("\nWarning: ");
    ASSERT_NE(at, std::string::npos) << program.console;
    const std::string warning =
        program.console.substr(at + 10, program.console.find('\n', at + 1) - at - 10);
    const AnalysisResult moved = analyseAnswers(kDipoleFiftyMetresUp);
    ASSERT_TRUE(moved.ok);
    EXPECT_TRUE(moved.health.checked);
    EXPECT_FALSE(moved.health.sound);
    EXPECT_EQ(moved.health.message, warning);

    for (const char* name : {"dipole", "monopole", "beam", "loop", "loaded_dipole", "scatterer",
                             "scatterer_ground", "changes"}) {
        SCOPED_TRACE(name);
        const AnalysisResult r = analyseAnswers(caseAnswers(name));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.health.checked);
        EXPECT_TRUE(r.health.sound);
        EXPECT_EQ(r.health.message, "");
    }
}

// A source whose results overflow single precision is unsound whatever
// the shadow says; the precise arithmetic takes the same voltage.
TEST(Analysis, HealthNamesAVoltageBeyondSinglePrecision) {
    Model in = dipoleInput();
    in.sources[0] = polarSource(Site::atPulse(5), 2E21f, 0.0);
    const AnalysisResult single = analyse(in, Arithmetic::Written);
    ASSERT_TRUE(single.ok);
    EXPECT_TRUE(single.health.checked);
    EXPECT_FALSE(single.health.sound);
    EXPECT_EQ(single.health.message.rfind("the source of 2.000E+21 volts at pulse 5", 0), 0u)
        << single.health.message;
    const AnalysisResult precise = analyse(in, Arithmetic::Precise);
    ASSERT_TRUE(precise.ok);
    EXPECT_TRUE(precise.health.sound) << precise.health.message;
    EXPECT_TRUE(precise.sources[0].impedanceDefined);
}

std::string withLine(std::string answers, int lineIndex, const std::string& replacement) {
    std::istringstream in(answers);
    std::string line, out;
    for (int i = 0; std::getline(in, line); ++i)
        out += (i == lineIndex ? replacement : line) + "\n";
    return out;
}

TEST(ReadAnswerFile, ReadErrorsAndRefusalsComeBackAsText) {
    const std::string dipole = testing::exampleAnswers("dipole.in");
    struct Case {
        const char* name;
        std::string answers;
        const char* error;
    };
    const Case cases[] = {
        {"letters for the segments", withLine(dipole, 1, "ten"),
         "? Error: Data format error in file USER\n  Error Code 1274, Status  000E\n"
         "  Reading the answer to: Number of segments ? (input line 2)"},
        {"cut before the loads",
         dipole.substr(0, dipole.find("0                  Number of loads")),
         "? Error: End of input in file USER before the dialogue was finished\n"
         "  Waiting for the answer to: Number of loads?"},
        {"a refused radius, corrected on the next line", withLine(dipole, 6, "0\n0.001"),
         "the radius must be greater than 0"},
        {"a source outside the structure", withLine(dipole, 12, "12 1 0"),
         "the pulse number must lie between 1 and 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelOrError read;
        EXPECT_EQ(captured([&] { read = readAnswerFile(c.answers); }), "");
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error, c.error);
    }
}

// "Change geometry" answered "Y": the pass takes the geometry typed last, and
// null answers take the values the dialogue remembers.
TEST(ReadAnswerFile, TakesTheLastGeometryAndTheRememberedAnswers) {
    const std::string answers =
        "1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n0.001\nY\n"
        "2\n4\n0,0,0\n0\n1,0,0\n0\n0.002\n,\n1,0,0\n1\n2,0,0\n0\n0.003\nN\n"
        "299.8\n2\nA\n2\n1 2 45\n3,,,\nN\nN\n2\n1 10 20\n2,,,\n";
    const ModelOrError read = readAnswerFile(answers);
    ASSERT_TRUE(read.ok) << read.error;
    const Model& in = read.model;
    ASSERT_EQ(in.wires.size(), 2u);
    EXPECT_EQ(in.wires[0].segments, 4);
    EXPECT_EQ(in.wires[1].segments, 4);  // a null answer repeats the last count
    // Connection 1 at end one: wire 1's end two.
    EXPECT_EQ(in.wires[1].joinOne.join, WireEnd::Join::Wire);
    EXPECT_EQ(in.wires[1].joinOne.wire, 0);
    EXPECT_EQ(in.wires[1].joinOne.touchingEnd, 2);
    EXPECT_EQ(in.wires[1].radius, double(0.003f));
    EXPECT_EQ(in.environment.kind, Environment::Kind::PerfectGround);
    ASSERT_EQ(in.sources.size(), 2u);
    EXPECT_EQ(in.sources[1].site.pulse, 3);
    EXPECT_EQ(in.sources[1].magnitude, 2.0);
    EXPECT_EQ(in.sources[1].phaseDegrees, 45.0);
    EXPECT_FALSE(in.options.printCurrents);
    EXPECT_TRUE(in.patterns.empty());
    ASSERT_EQ(in.loads.size(), 2u);
    EXPECT_EQ(in.loads[1].resistance, 10.0);
    EXPECT_EQ(in.loads[1].reactance, 20.0);
    // The reading hands over a model for the machine, not the silent pass's
    // one thread.
    EXPECT_EQ(in.options.threads, 0);
}

// ------------------------------------------------------- threads

// Two threads analyse two models at once, again and again: every result is
// the one of the same analysis on its own.
TEST(Analysis, TwoThreadsAtOnceGiveTheResultsOfOne) {
    const Model inputs[2] = {readAnswerFile(caseAnswers("beam")).model,
                             readAnswerFile(caseAnswers("scatterer_ground")).model};
    const AnalysisResult alone[2] = {analyse(inputs[0], Arithmetic::Written),
                                     analyse(inputs[1], Arithmetic::Written)};
    ASSERT_TRUE(alone[0].ok && alone[1].ok);
    constexpr int kRounds = 12;
    std::vector<AnalysisResult> got[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t) {
        threads[t] = std::thread([&, t] {
            for (int k = 0; k < kRounds; ++k)
                got[t].push_back(analyse(inputs[t], Arithmetic::Written));
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(got[t].size(), size_t{kRounds});
        for (const AnalysisResult& r : got[t]) testing::expectSameAnalysis(r, alone[t]);
    }
}

}  // namespace
}  // namespace zantrix
