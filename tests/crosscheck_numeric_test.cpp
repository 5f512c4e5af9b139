// The cross-check of the numeric core: every structure of the table below is
// run through the program's own steps and through the second, independent
// evaluation in tests/reference, and the two are compared bit for bit, stage
// by stage: the point table and wire data, the control data, the excitation,
// the assembled matrix (before loads), the inverse of the loaded matrix, the
// currents, the source data and current table, and the far field with its
// levels and phases over a grid of directions that reaches below the horizon.
//
// Every stage is checked twice: with the reference fed the program's own
// input to that stage (so that a difference points at the stage itself), and
// along the reference's own chain from the typed input (so that agreement
// means the whole run is reproduced).

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/records.h"
#include "farfield/far_field.h"
#include "farfield/pattern.h"
#include "matrix/assembly.h"
#include "setup/excitation.h"
#include "setup/loads.h"
#include "setup/program_control.h"
#include "solution/linear_solver.h"
#include "solution/source_report.h"
#include "solution/source_values.h"
#include "tests/reference/program_model.h"
#include "tests/reference/reference.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using crossref::Cx;
using crossref::fromProgram;
using crossref::RefModel;

// ------------------------------------------------------------------ cases

struct StructureCase {
    std::string name;
    std::vector<crossref::Wire> wires;
    float frequencyMhz;
    int16_t environment;
    char kind;                                   // 'A' or 'S'
    std::vector<crossref::Source> sources;       // antenna
    float theta = 0.0f, phi = 0.0f, psi = 0.0f;  // scatterer
    std::vector<crossref::Load> loads{};
};

// Shown by the test runner in place of the bytes of the case.
void PrintTo(const StructureCase& c, std::ostream* os) { *os << c.name; }

std::vector<StructureCase> structureCases() {
    using W = crossref::Wire;
    std::vector<StructureCase> cases;
    cases.push_back({"HalfWaveDipole",
                     {W{10, 0, 0, -0.25f, 0, 0, 0.25f, 0.001f, 0, 0}},
                     299.8f,
                     1,
                     'A',
                     {{5, 1.0f, 0.0f}}});
    cases.push_back({"MonopoleOnGround",
                     {W{5, 0, 0, 0, 0, 0, 0.25f, 0.001f, -1, 0}},
                     299.8f,
                     2,
                     'A',
                     {{1, 1.0f, 0.0f}}});
    // Reflector, driven element and director, side by side along x.
    cases.push_back({"ThreeWireBeam",
                     {W{10, -0.22f, 0, -0.26f, -0.22f, 0, 0.26f, 0.003f, 0, 0},
                      W{10, 0, 0, -0.24f, 0, 0, 0.24f, 0.003f, 0, 0},
                      W{10, 0.17f, 0, -0.22f, 0.17f, 0, 0.22f, 0.003f, 0, 0}},
                     300.0f,
                     1,
                     'A',
                     {{14, 1.0f, 0.0f}}});
    // A square loop standing in the xz plane, each corner a junction typed at
    // the later wire, the last wire closing onto the first.
    cases.push_back({"SquareLoop",
                     {W{4, 0, 0, 0.1f, 0.25f, 0, 0.1f, 0.0015f, 0, 0},
                      W{4, 0.25f, 0, 0.1f, 0.25f, 0, 0.35f, 0.0015f, 1, 0},
                      W{4, 0.25f, 0, 0.35f, 0, 0, 0.35f, 0.0015f, 2, 0},
                      W{4, 0, 0, 0.35f, 0, 0, 0.1f, 0.0015f, 3, 1}},
                     250.0f,
                     1,
                     'A',
                     {{2, 1.0f, 30.0f}}});
    // An L-shaped wire over ground: a horizontal arm, a vertical arm that
    // leaves the horizontal arm's end one against its direction (connection
    // -1), and a slanted stub at the far end (connection +1), plus a
    // second source.
    cases.push_back({"BentWireOverGround",
                     {W{6, 0, 0, 0.2f, 0.3f, 0, 0.2f, 0.001f, 0, 0},
                      W{5, 0, 0, 0.2f, 0, 0, 0.5f, 0.001f, -1, 0},
                      W{3, 0.3f, 0, 0.2f, 0.35f, 0.15f, 0.3f, 0.002f, 1, 0}},
                     280.0f,
                     2,
                     'A',
                     {{7, 1.0f, 0.0f}, {3, 0.5f, -45.0f}}});
    cases.push_back({"DipoleWithTwoLoads",
                     {W{10, 0, 0, -0.25f, 0, 0, 0.25f, 0.001f, 0, 0}},
                     299.8f,
                     1,
                     'A',
                     {{5, 1.0f, 0.0f}},
                     0,
                     0,
                     0,
                     {{2, 10.0f, 100.0f}, {8, 50.0f, -30.0f}}});
    // A grounded vertical wire with one load on its ground pulse (stored
    // doubled) and one higher up.
    cases.push_back({"GroundedWireWithTwoLoads",
                     {W{8, 0, 0, 0, 0, 0, 0.5f, 0.002f, -1, 0}},
                     200.0f,
                     2,
                     'A',
                     {{4, 2.0f, 10.0f}},
                     0,
                     0,
                     0,
                     {{1, 25.0f, 10.0f}, {6, 50.0f, -30.0f}}});
    // Uneven coordinates and segment counts, at an uneven frequency: a
    // slanted wire, a wire leaving its end one against it (-1), a wire
    // arriving at its end two (-1 at end two), and a two-segment stub of a
    // single pulse on the far end of wire 2 (+2 at end one).
    cases.push_back({"UnevenJunctions",
                     {W{7, 0.013f, -0.027f, 0.11f, 0.291f, 0.137f, 0.4123f, 0.0011f, 0, 0},
                      W{5, 0.013f, -0.027f, 0.11f, -0.173f, 0.05f, 0.31f, 0.0009f, -1, 0},
                      W{3, 0.45f, 0.3f, 0.2f, 0.291f, 0.137f, 0.4123f, 0.0013f, 0, -1},
                      W{2, -0.173f, 0.05f, 0.31f, -0.2f, -0.11f, 0.37f, 0.0007f, 2, 0}},
                     146.52f,
                     1,
                     'A',
                     {{4, 1.5f, 12.5f}, {9, 0.7f, -100.0f}}});
    // Five parallel vertical wires at an even spacing above the ground, the
    // last one shorter: many pulse pairs repeat the same integrals.
    cases.push_back({"ParallelWiresOverGround",
                     {W{6, 0, 0, 0.1f, 0, 0, 0.6f, 0.001f, 0, 0},
                      W{6, 0.2f, 0, 0.1f, 0.2f, 0, 0.6f, 0.001f, 0, 0},
                      W{6, 0.4f, 0, 0.1f, 0.4f, 0, 0.6f, 0.001f, 0, 0},
                      W{6, 0.6f, 0, 0.1f, 0.6f, 0, 0.6f, 0.001f, 0, 0},
                      W{4, 0.8f, 0, 0.1f, 0.8f, 0, 0.4f, 0.001f, 0, 0}},
                     299.8f,
                     2,
                     'A',
                     {{3, 1.0f, 0.0f}}});
    cases.push_back({"ScattererFreeSpace",
                     {W{9, -0.2f, -0.1f, 0.05f, 0.25f, 0.15f, -0.1f, 0.001f, 0, 0}},
                     299.8f,
                     1,
                     'S',
                     {},
                     60.0f,
                     30.0f,
                     20.0f});
    cases.push_back({"ScattererOverGround",
                     {W{8, -0.3f, 0, 0.1f, 0.3f, 0, 0.1f, 0.001f, 0, 0},
                      W{6, 0.5f, 0.1f, 0, 0.5f, 0.1f, 0.3f, 0.0015f, -2, 0}},
                     320.0f,
                     2,
                     'S',
                     {},
                     45.0f,
                     120.0f,
                     30.0f});
    return cases;
}

// The pattern grid: zenith from -5 to 182.5 degrees, azimuth from 10 degrees
// in steps that are not exact in single precision.
constexpr float kZenithStart = -5.0f, kZenithStep = 12.5f;
constexpr int kZenithCount = 16;
constexpr float kAzimuthStart = 10.0f, kAzimuthStep = 35.3f;
constexpr int kAzimuthCount = 11;

std::string typed(float v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// ------------------------------------------------------- the program's run

struct ProgramRun {
    std::unique_ptr<ModelState> model = std::make_unique<ModelState>();
    std::unique_ptr<ModelState> afterExcitation;  // geometry, control, sources, loads
    std::unique_ptr<ModelState> assembled;        // the matrix before loads
    std::unique_ptr<ModelState> loaded;           // the matrix after loads
    std::unique_ptr<ModelState> inverted;
    std::unique_ptr<ModelState> solved;  // currents as formed
    bool invertible = false;
    std::vector<std::string> reportRecords;  // source data and current table
    std::vector<std::string> patternRecords;
};

std::unique_ptr<ModelState> snapshot(const ModelState& m) {
    return std::make_unique<ModelState>(m);
}

ProgramRun runProgram(const StructureCase& c) {
    ProgramRun run;
    ModelState& m = *run.model;
    setStartUpConstants(m);
    std::vector<testing::TypedWire> wireList;
    for (const crossref::Wire& w : c.wires)
        wireList.push_back(testing::TypedWire{
            w.segments, {w.x1, w.y1, w.z1}, {w.x2, w.y2, w.z2}, w.radius, w.c1, w.c2});
    testing::buildGeometry(m, wireList);
    {
        testing::DialogueHarness h(typed(c.frequencyMhz) + "\n" + std::to_string(c.environment) +
                                   "\n");
        runProgramControl(m, h.dialogue);
    }
    if (c.kind == 'A') {
        m.problemKind = 'A';
        std::string answers = std::to_string(c.sources.size()) + "\n";
        for (const crossref::Source& s : c.sources)
            answers += std::to_string(s.pulse) + ", " + typed(s.magnitude) + ", " +
                       typed(s.phaseDeg) + "\n";
        testing::DialogueHarness h(answers);
        readVoltageSources(m, h.dialogue);
    } else {
        m.problemKind = 'S';
        m.incidenceTheta = c.theta;
        m.incidencePhi = c.phi;
        m.polarisationAngle = c.psi;
        computePlaneWaveRightHandSide(m);
    }
    {
        std::string answers = std::to_string(c.loads.size()) + "\n";
        for (const crossref::Load& l : c.loads)
            answers += std::to_string(l.pulse) + ", " + typed(l.resistance) + ", " +
                       typed(l.reactance) + "\n";
        testing::DialogueHarness h(answers);
        readLoads(m, h.dialogue);
    }
    run.afterExcitation = snapshot(m);
    assembleMatrix(m);
    run.assembled = snapshot(m);
    m.matrixSolved = 1;
    addLoads(m);
    run.loaded = snapshot(m);
    run.invertible = invertMatrix(m);
    run.inverted = snapshot(m);
    if (!run.invertible) return run;
    computeCurrents(m);
    computeInputPower(m);
    run.solved = snapshot(m);
    m.currentPrintoutAnswer = 'Y';
    m.patternAnswer = 'Y';
    {
        testing::DialogueHarness h;
        reportSourceData(m, h.dialogue);
        reportCurrents(m, h.dialogue);
        replaceZeroRealParts(m);
        run.reportRecords = h.reportRecords();
    }
    m.zenithStart = kZenithStart;
    m.zenithStep = kZenithStep;
    m.zenithCount = kZenithCount;
    m.azimuthStart = kAzimuthStart;
    m.azimuthStep = kAzimuthStep;
    m.azimuthCount = kAzimuthCount;
    {
        testing::DialogueHarness h;
        writePattern(m, h.dialogue);
        run.patternRecords = h.reportRecords();
    }
    return run;
}

// ----------------------------------------------------- the reference's run

void referenceGeometry(RefModel& r, const StructureCase& c) {
    crossref::startUp(r);
    int16_t w = 0;
    for (const crossref::Wire& wire : c.wires) crossref::segment(r, ++w, wire);
    crossref::completePulseTable(r);
}

void referenceSetUp(RefModel& r, const StructureCase& c) {
    referenceGeometry(r, c);
    crossref::control(r, c.frequencyMhz, c.environment);
    if (c.kind == 'A')
        crossref::voltageSources(r, c.sources);
    else
        crossref::planeWave(r, c.theta, c.phi, c.psi);
    crossref::loads(r, c.loads);
}

// ------------------------------------------------------------- comparing

// Collects the values that differ in their bits, with the first few shown.
class BitComparison {
public:
    void value(const std::string& what, float program, float reference) {
        ++compared_;
        if (floatBits(program) == floatBits(reference)) return;
        if (++differ_ <= 6) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "\n  %s: program %.9g (%08" PRIx32 "), reference %.9g (%08" PRIx32 ")",
                          what.c_str(), static_cast<double>(program), floatBits(program),
                          static_cast<double>(reference), floatBits(reference));
            text_ += buf;
        }
    }
    void integer(const std::string& what, long program, long reference) {
        ++compared_;
        if (program == reference) return;
        if (++differ_ <= 6)
            text_ += "\n  " + what + ": program " + std::to_string(program) + ", reference " +
                     std::to_string(reference);
    }
    int differ() const { return differ_; }
    int compared() const { return compared_; }
    std::string summary() const {
        return std::to_string(differ_) + " of " + std::to_string(compared_) +
               " values differ:" + text_;
    }

private:
    int compared_ = 0;
    int differ_ = 0;
    std::string text_;
};

std::string at(const char* name, int i) {
    return std::string(name) + "(" + std::to_string(i) + ")";
}
std::string at(const char* name, int i, int j) {
    return std::string(name) + "(" + std::to_string(i) + "," + std::to_string(j) + ")";
}

void compareGeometry(BitComparison& cmp, const ModelState& m, const RefModel& r) {
    cmp.integer("pulseCount", m.pulseCount, r.pulseCount);
    for (int w = 1; w <= r.wireCount; ++w) {
        cmp.value(at("segmentLength", w), m.segmentLength(w), r.segLen[w]);
        cmp.value(at("wireDirX", w), m.wireDirX(w), r.dirX[w]);
        cmp.value(at("wireDirY", w), m.wireDirY(w), r.dirY[w]);
        cmp.value(at("wireDirZ", w), m.wireDirZ(w), r.dirZ[w]);
    }
    const int lastPoint = 2 * r.wireCount + r.pulseCount;
    for (int p = 1; p <= lastPoint; ++p) {
        cmp.value(at("pointX", p), m.pointX(p), r.px[p]);
        cmp.value(at("pointY", p), m.pointY(p), r.py[p]);
        cmp.value(at("pointZ", p), m.pointZ(p), r.pz[p]);
    }
    for (int i = 1; i <= r.pulseCount; ++i) {
        cmp.integer(at("pulseWire", i, 1), m.pulseWire(i, 1), r.pw[i][1]);
        cmp.integer(at("pulseWire", i, 2), m.pulseWire(i, 2), r.pw[i][2]);
    }
}

void compareMatrix(BitComparison& cmp, const ModelState& m, const RefModel& r) {
    for (int i = 1; i <= r.pulseCount; ++i)
        for (int j = 1; j <= r.pulseCount; ++j) {
            cmp.value(at("Z.re", i, j), m.impedanceMatrix.re(i, j), r.z[i][j].re);
            cmp.value(at("Z.im", i, j), m.impedanceMatrix.im(i, j), r.z[i][j].im);
        }
}

void compareCurrents(BitComparison& cmp, const ModelState& m, const RefModel& r) {
    for (int i = 1; i <= r.pulseCount; ++i) {
        cmp.value(at("current.re", i), m.pulseCurrent(i).re, r.current[i].re);
        cmp.value(at("current.im", i), m.pulseCurrent(i).im, r.current[i].im);
    }
}

class StructureCrossCheck : public ::testing::TestWithParam<StructureCase> {
protected:
    void SetUp() override {
        program_ = runProgram(GetParam());
        reference_ = std::make_unique<RefModel>();
        referenceSetUp(*reference_, GetParam());
    }
    ProgramRun program_;
    std::unique_ptr<RefModel> reference_;
};

// ---------------------------------------------------------------- stages

TEST_P(StructureCrossCheck, GeometryAgreesBitForBit) {
    BitComparison cmp;
    compareGeometry(cmp, *program_.afterExcitation, *reference_);
    EXPECT_GT(cmp.compared(), 0);
    EXPECT_EQ(cmp.differ(), 0) << cmp.summary();
}

TEST_P(StructureCrossCheck, ControlExcitationAndLoadsAgreeBitForBit) {
    const ModelState& m = *program_.afterExcitation;
    const RefModel& r = *reference_;
    BitComparison cmp;
    cmp.value("pi", m.pi, r.pi);
    cmp.value("degToRad", m.degToRad, r.degToRad);
    cmp.value("fieldConstant", m.fieldConstant, r.fieldConstant);
    for (int e = 1; e <= kGaussTableSize; ++e)
        cmp.value(at("gaussTable", e), m.gaussTable(e), r.gauss[e]);
    cmp.value("waveNumber", m.waveNumber, r.k);
    cmp.value("halfWaveNumberSquared", m.halfWaveNumberSquared, r.halfK2);
    cmp.value("matrixScale", m.matrixScale, r.matrixScale);
    cmp.integer("sourceCount", m.sourceCount, r.sourceCount);
    // The excitation from the program's own geometry, and along the chain.
    auto isolated = fromProgram(m);
    if (r.kind == 'S')
        crossref::planeWave(*isolated, GetParam().theta, GetParam().phi, GetParam().psi);
    else
        crossref::voltageSources(*isolated, GetParam().sources);
    for (int s = 1; s <= r.sourceCount; ++s) {
        cmp.integer(at("sourcePulse", s), m.sourcePulse(s), r.sourcePulse[s]);
        cmp.value(at("sourceVoltage.re", s), m.sourceVoltage(s).re, isolated->sourceVoltage[s].re);
        cmp.value(at("sourceVoltage.im", s), m.sourceVoltage(s).im, isolated->sourceVoltage[s].im);
        cmp.value(at("chain sourceVoltage.re", s), m.sourceVoltage(s).re, r.sourceVoltage[s].re);
        cmp.value(at("chain sourceVoltage.im", s), m.sourceVoltage(s).im, r.sourceVoltage[s].im);
    }
    cmp.integer("loadCount", m.loadCount, r.loadCount);
    for (int l = 1; l <= r.loadCount; ++l) {
        cmp.value(at("loadValue.re", l), m.loadValue(l).re, r.loadValue[l].re);
        cmp.value(at("loadValue.im", l), m.loadValue(l).im, r.loadValue[l].im);
    }
    EXPECT_EQ(cmp.differ(), 0) << cmp.summary();
}

TEST_P(StructureCrossCheck, AssembledMatrixAgreesBitForBit) {
    auto isolated = fromProgram(*program_.afterExcitation);
    crossref::assemble(*isolated);
    BitComparison own, chain;
    compareMatrix(own, *program_.assembled, *isolated);
    crossref::assemble(*reference_);
    compareMatrix(chain, *program_.assembled, *reference_);
    EXPECT_EQ(own.differ(), 0) << "from the program's geometry: " << own.summary();
    EXPECT_EQ(chain.differ(), 0) << "along the reference's chain: " << chain.summary();
}

TEST_P(StructureCrossCheck, LoadedInverseAgreesBitForBit) {
    ASSERT_TRUE(program_.invertible);
    auto isolated = fromProgram(*program_.assembled);
    crossref::addLoadsToDiagonal(*isolated);
    BitComparison loaded;
    compareMatrix(loaded, *program_.loaded, *isolated);
    EXPECT_EQ(loaded.differ(), 0) << "loaded matrix: " << loaded.summary();
    crossref::invert(*isolated);
    BitComparison own;
    compareMatrix(own, *program_.inverted, *isolated);
    EXPECT_EQ(own.differ(), 0) << "inverse of the program's loaded matrix: " << own.summary();

    crossref::assemble(*reference_);
    crossref::addLoadsToDiagonal(*reference_);
    crossref::invert(*reference_);
    BitComparison chain;
    compareMatrix(chain, *program_.inverted, *reference_);
    EXPECT_EQ(chain.differ(), 0) << "along the reference's chain: " << chain.summary();
}

TEST_P(StructureCrossCheck, CurrentsAgreeBitForBit) {
    ASSERT_TRUE(program_.invertible);
    auto isolated = fromProgram(*program_.inverted);
    crossref::currents(*isolated);
    BitComparison own;
    compareCurrents(own, *program_.solved, *isolated);
    EXPECT_EQ(own.differ(), 0) << "from the program's inverse: " << own.summary();

    crossref::assemble(*reference_);
    crossref::addLoadsToDiagonal(*reference_);
    crossref::invert(*reference_);
    crossref::currents(*reference_);
    BitComparison chain;
    compareCurrents(chain, *program_.solved, *reference_);
    EXPECT_EQ(chain.differ(), 0) << "along the reference's chain: " << chain.summary();
}

// The source data and the current table: the power sum bit for bit, the
// printed lines character for character against the reference's values.
TEST_P(StructureCrossCheck, SourceDataAndCurrentTableAgree) {
    ASSERT_TRUE(program_.invertible);
    auto r = fromProgram(*program_.solved);
    const std::vector<crossref::SourceRow> sources = crossref::sourceData(*r);
    const std::vector<crossref::CurrentRow> table = crossref::currentTable(*r);

    BitComparison cmp;
    cmp.value("inputPower", program_.model->inputPower, r->inputPower);
    compareCurrents(cmp, *program_.model, *r);  // with any zero real part replaced
    EXPECT_EQ(cmp.differ(), 0) << cmp.summary();

    std::vector<std::string> expected;
    for (const crossref::SourceRow& s : sources) {
        expected.push_back(" ");
        expected.push_back(" ");
        expected.push_back(std::string(23, ' ') + "***Source Data ***");
        expected.push_back(" ");
        expected.push_back(Fmt().x(10).t("Pulse     = ").i(s.pulse, 3).str());
        expected.push_back(Fmt()
                               .x(10)
                               .t("Voltage   =  ")
                               .f(s.voltage.re, 10, 5)
                               .t(" +j ")
                               .f(s.voltage.im, 10, 5)
                               .t(" volts")
                               .str());
        expected.push_back(Fmt()
                               .x(10)
                               .t("Current   =  ")
                               .f(s.current.re, 10, 7)
                               .t(" +j ")
                               .f(s.current.im, 10, 7)
                               .t(" amps")
                               .str());
        expected.push_back(Fmt()
                               .x(10)
                               .t("Impedance = ")
                               .f(s.impedance.re, 11, 4)
                               .t(" +j ")
                               .f(s.impedance.im, 11, 4)
                               .t(" ohms")
                               .str());
        expected.push_back(Fmt().x(10).t("Power     = ").f(s.powerSoFar, 11, 7).t(" watts").str());
    }
    const size_t tableStart = expected.size();
    for (size_t i = 0; i < table.size(); ++i) {
        const crossref::CurrentRow& c = table[i];
        expected.push_back(Fmt()
                               .x(2)
                               .i(static_cast<long>(i + 1), 4)
                               .x(10)
                               .f(c.re, 10, 7)
                               .x(7)
                               .f(c.im, 10, 7)
                               .x(7)
                               .f(c.amplitude, 10, 7)
                               .x(7)
                               .f(c.phase, 10, 5)
                               .str());
    }
    // The current table's five heading records stand between the two parts.
    const std::vector<std::string>& got = program_.reportRecords;
    ASSERT_EQ(got.size(), expected.size() + 5);
    for (size_t i = 0; i < tableStart; ++i) EXPECT_EQ(got[i], expected[i]) << "record " << i;
    for (size_t i = tableStart; i < expected.size(); ++i)
        EXPECT_EQ(got[i + 5], expected[i]) << "current row " << (i - tableStart + 1);
}

TEST_P(StructureCrossCheck, FarFieldLevelsAndPhasesAgreeBitForBit) {
    ASSERT_TRUE(program_.invertible);
    const ModelState& m = *program_.model;  // currents as the current table left them
    auto r = fromProgram(m);
    const float norm = crossref::patternNorm(*r);
    const std::vector<crossref::PatternRow> rows = crossref::pattern(
        *r, kZenithStart, kZenithStep, kZenithCount, kAzimuthStart, kAzimuthStep, kAzimuthCount);
    BitComparison field, levels;
    for (const crossref::PatternRow& row : rows) {
        const FarField f = farFieldAt(m, row.theta, row.phi);
        const crossref::Field rf = crossref::farField(*r, row.theta, row.phi);
        const std::string dir = "(" + typed(row.theta) + "," + typed(row.phi) + ") ";
        field.value(dir + "eTheta.re", f.eTheta.re, rf.eTheta.re);
        field.value(dir + "eTheta.im", f.eTheta.im, rf.eTheta.im);
        field.value(dir + "ePhi.re", f.ePhi.re, rf.ePhi.re);
        field.value(dir + "ePhi.im", f.ePhi.im, rf.ePhi.im);
        const ComponentLevel h = componentLevel(f.ePhi, norm, m.degToRad);
        const ComponentLevel v = componentLevel(f.eTheta, norm, m.degToRad);
        levels.value(dir + "H level", h.level, row.h.level);
        levels.value(dir + "H phase", h.phase, row.h.phase);
        levels.value(dir + "V level", v.level, row.v.level);
        levels.value(dir + "V phase", v.phase, row.v.phase);
    }
    EXPECT_EQ(field.compared(), 4 * kZenithCount * kAzimuthCount);
    EXPECT_EQ(field.differ(), 0) << "field components: " << field.summary();
    EXPECT_EQ(levels.differ(), 0) << "levels and phases: " << levels.summary();

    // The printed table: the program's own normalisation and angle sums.
    const std::vector<std::string>& got = program_.patternRecords;
    ASSERT_EQ(got.size(), rows.size() + 5);
    for (size_t i = 0; i < rows.size(); ++i) {
        const crossref::PatternRow& row = rows[i];
        const std::string want = Fmt()
                                     .x(4)
                                     .f(row.theta, 5, 1)
                                     .x(6)
                                     .f(row.phi, 5, 1)
                                     .x(6)
                                     .f(row.h.level, 8, 3)
                                     .x(5)
                                     .f(row.h.phase, 6, 1)
                                     .x(8)
                                     .f(row.v.level, 8, 3)
                                     .x(6)
                                     .f(row.v.phase, 6, 1)
                                     .str();
        EXPECT_EQ(got[i + 5], want) << "pattern row " << (i + 1);
    }
}

// Along the reference's own chain from the typed input to the pattern.
TEST_P(StructureCrossCheck, WholeChainReproducesThePattern) {
    ASSERT_TRUE(program_.invertible);
    RefModel& r = *reference_;
    crossref::assemble(r);
    crossref::addLoadsToDiagonal(r);
    crossref::invert(r);
    crossref::currents(r);
    crossref::sourceData(r);
    crossref::currentTable(r);
    BitComparison cmp;
    cmp.value("inputPower", program_.model->inputPower, r.inputPower);
    const std::vector<crossref::PatternRow> rows = crossref::pattern(
        r, kZenithStart, kZenithStep, kZenithCount, kAzimuthStart, kAzimuthStep, kAzimuthCount);
    const float norm = crossref::patternNorm(r);
    for (const crossref::PatternRow& row : rows) {
        const FarField f = farFieldAt(*program_.model, row.theta, row.phi);
        const std::string dir = "(" + typed(row.theta) + "," + typed(row.phi) + ") ";
        const ComponentLevel h = componentLevel(f.ePhi, norm, program_.model->degToRad);
        const ComponentLevel v = componentLevel(f.eTheta, norm, program_.model->degToRad);
        cmp.value(dir + "H level", h.level, row.h.level);
        cmp.value(dir + "H phase", h.phase, row.h.phase);
        cmp.value(dir + "V level", v.level, row.v.level);
        cmp.value(dir + "V phase", v.phase, row.v.phase);
    }
    EXPECT_EQ(cmp.differ(), 0) << cmp.summary();
}

// ------------------------------------------------------ a seeded sweep

// A small deterministic generator, so that every run sees the same cases.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int between(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
    }
    // A value lo + n/1000 with n drawn evenly, as a user would type it.
    float thousandths(float lo, float hi) {
        const int n = between(0, static_cast<int>((hi - lo) * 1000.0f));
        return lo + static_cast<float>(n) / 1000.0f;
    }

private:
    uint32_t state_;
};

// Chains of one to three wires at uneven coordinates, each wire starting
// where the previous one ends (connection +previous); over ground the first
// wire stands on the ground plane joined to its image. Antennas with one or
// two sources and up to two loads, and scatterers at uneven angles.
std::vector<StructureCase> sweepCases() {
    std::vector<StructureCase> cases;
    Lcg g(20241219u);
    for (int n = 1; n <= 40; ++n) {
        StructureCase c;
        c.name = "sweep" + std::to_string(n);
        c.environment = static_cast<int16_t>(g.between(1, 2));
        c.frequencyMhz = g.thousandths(80.0f, 420.0f);
        const int wires = g.between(1, 3);
        float x = g.thousandths(-0.3f, 0.3f), y = g.thousandths(-0.3f, 0.3f);
        float z = c.environment == 2 ? 0.0f : g.thousandths(-0.3f, 0.3f);
        for (int w = 1; w <= wires; ++w) {
            crossref::Wire wire{};
            wire.segments = static_cast<int16_t>(g.between(w == 1 ? 3 : 2, 8));
            wire.x1 = x;
            wire.y1 = y;
            wire.z1 = z;
            x = g.thousandths(-0.4f, 0.4f);
            y = g.thousandths(-0.4f, 0.4f);
            z = g.thousandths(c.environment == 2 ? 0.05f : -0.4f, 0.5f);
            wire.x2 = x;
            wire.y2 = y;
            wire.z2 = z;
            wire.radius = g.thousandths(0.0f, 0.004f) + 0.0005f;
            wire.c1 = static_cast<int16_t>(w == 1 ? (c.environment == 2 ? -1 : 0) : w - 1);
            wire.c2 = 0;
            c.wires.push_back(wire);
        }
        RefModel shape;
        referenceGeometry(shape, c);
        const int pulses = shape.pulseCount;
        c.kind = g.between(0, 2) == 0 ? 'S' : 'A';
        if (c.kind == 'S') {
            c.theta = g.thousandths(0.0f, 180.0f);
            c.phi = g.thousandths(-180.0f, 180.0f);
            c.psi = g.thousandths(-90.0f, 90.0f);
        } else {
            const int sources = g.between(1, 2);
            for (int s = 0; s < sources; ++s)
                c.sources.push_back({static_cast<int16_t>(g.between(1, pulses)),
                                     g.thousandths(0.1f, 3.0f), g.thousandths(-180.0f, 180.0f)});
        }
        const int loads = g.between(0, 2);
        for (int l = 0; l < loads; ++l)
            c.loads.push_back({static_cast<int16_t>(g.between(1, pulses)),
                               g.thousandths(0.0f, 100.0f), g.thousandths(-300.0f, 300.0f)});
        cases.push_back(c);
    }
    return cases;
}

TEST(CrossCheckSweep, SeededStructuresAgreeBitForBitThroughThePattern) {
    int groundPulses = 0, scatterers = 0;
    for (const StructureCase& c : sweepCases()) {
        SCOPED_TRACE(c.name);
        ProgramRun p = runProgram(c);
        RefModel r;
        referenceSetUp(r, c);
        for (int i = 1; i <= r.pulseCount; ++i) groundPulses += r.groundPulse(i) ? 1 : 0;
        scatterers += c.kind == 'S' ? 1 : 0;

        BitComparison geometry, matrix, inverse, solved;
        compareGeometry(geometry, *p.afterExcitation, r);
        for (int s = 1; s <= r.sourceCount; ++s) {
            geometry.value(at("sourceVoltage.re", s), p.afterExcitation->sourceVoltage(s).re,
                           r.sourceVoltage[s].re);
            geometry.value(at("sourceVoltage.im", s), p.afterExcitation->sourceVoltage(s).im,
                           r.sourceVoltage[s].im);
        }
        EXPECT_EQ(geometry.differ(), 0) << "geometry and excitation: " << geometry.summary();
        crossref::assemble(r);
        compareMatrix(matrix, *p.assembled, r);
        EXPECT_EQ(matrix.differ(), 0) << "assembled matrix: " << matrix.summary();
        crossref::addLoadsToDiagonal(r);
        crossref::invert(r);
        ASSERT_TRUE(p.invertible);
        compareMatrix(inverse, *p.inverted, r);
        EXPECT_EQ(inverse.differ(), 0) << "inverse: " << inverse.summary();
        crossref::currents(r);
        crossref::sourceData(r);
        crossref::currentTable(r);
        solved.value("inputPower", p.model->inputPower, r.inputPower);
        compareCurrents(solved, *p.model, r);
        const float norm = crossref::patternNorm(r);
        for (const crossref::PatternRow& row :
             crossref::pattern(r, kZenithStart, kZenithStep, kZenithCount, kAzimuthStart,
                               kAzimuthStep, kAzimuthCount)) {
            const FarField f = farFieldAt(*p.model, row.theta, row.phi);
            const ComponentLevel h = componentLevel(f.ePhi, norm, p.model->degToRad);
            const ComponentLevel v = componentLevel(f.eTheta, norm, p.model->degToRad);
            const std::string dir = "(" + typed(row.theta) + "," + typed(row.phi) + ") ";
            solved.value(dir + "H level", h.level, row.h.level);
            solved.value(dir + "H phase", h.phase, row.h.phase);
            solved.value(dir + "V level", v.level, row.v.level);
            solved.value(dir + "V phase", v.phase, row.v.phase);
        }
        EXPECT_EQ(solved.differ(), 0) << "currents, power and pattern: " << solved.summary();
    }
    // The sweep reaches what it is meant to reach.
    EXPECT_GT(groundPulses, 5);
    EXPECT_GT(scatterers, 5);
}

// ------------------------------------- the phase rules on chosen values

struct ChosenField {
    Complex e;
    float norm;
};

void compareLevels(const ChosenField& c, BitComparison& cmp) {
    RefModel r;
    crossref::startUp(r);
    const ComponentLevel got = componentLevel(c.e, c.norm, r.degToRad);
    const crossref::Level want = crossref::level(Cx{c.e.re, c.e.im}, c.norm, r.degToRad);
    char what[80];
    std::snprintf(what, sizeof what, "E = (%g, %g) ", static_cast<double>(c.e.re),
                  static_cast<double>(c.e.im));
    cmp.value(std::string(what) + "level", got.level, want.level);
    cmp.value(std::string(what) + "phase", got.phase, want.phase);
}

// Field components chosen to reach the branches of the level and phase
// rule: the four quadrants, a zero real part (either sign) with a positive
// imaginary part, and powers at and below the floor. (A negative real part
// with a zero imaginary part, and a quotient beyond the single range, are
// left open by the method and not compared.)
TEST(CrossCheckPhaseRules, ComponentLevelAgreesOnEveryBranch) {
    const ChosenField cases[] = {
        {{3e-3f, 4e-3f}, 1.0f},   {{-3e-3f, 4e-3f}, 1.0f}, {{-3e-3f, -4e-3f}, 1.0f},
        {{3e-3f, -4e-3f}, 1.0f},  {{0.7f, 1e-6f}, 12.5f},  {{0.0f, 2e-3f}, 1.0f},
        {{-0.0f, 2e-3f}, 1.0f},   {{1e-16f, 0.0f}, 1.0f},  {{0.0f, 0.0f}, 1.0f},
        {{1e-15f, 1e-15f}, 0.5f},
    };
    BitComparison cmp;
    for (const ChosenField& c : cases) compareLevels(c, cmp);
    EXPECT_EQ(cmp.differ(), 0) << cmp.summary();
}

// A component whose real part is zero lies on the imaginary axis: at +90
// degrees, or at -90 when the imaginary part is negative.
TEST(CrossCheckPhaseRules, ZeroRealPartLiesOnTheImaginaryAxis) {
    const ChosenField cases[] = {{{0.0f, -2e-3f}, 1.0f},
                                 {{-0.0f, -2e-3f}, 1.0f},
                                 {{0.0f, 2e-3f}, 1.0f},
                                 {{-0.0f, 2e-3f}, 1.0f}};
    BitComparison cmp;
    for (const ChosenField& c : cases) compareLevels(c, cmp);
    EXPECT_EQ(cmp.differ(), 0) << cmp.summary();
    RefModel r;
    crossref::startUp(r);
    EXPECT_EQ(componentLevel(cases[0].e, 1.0f, r.degToRad).phase, -90.0f);
    EXPECT_EQ(componentLevel(cases[2].e, 1.0f, r.degToRad).phase, 90.0f);
}

// Currents chosen to reach every branch of the current table, among them a
// zero real part, which the table replaces by 1.0E-10 for good. (A negative
// real part with a zero imaginary part is left open and not listed.)
TEST(CrossCheckPhaseRules, CurrentTableAgreesOnEveryBranch) {
    const std::vector<Complex> currents = {{-0.5f, 0.5f},      {-0.5f, -0.5f},  {0.5f, -0.5f},
                                           {0.0f, 0.001f},     {0.0f, -0.001f}, {-0.0f, 0.003f},
                                           {0.0123f, 0.0456f}, {1e-3f, 0.0f},   {-2.5e-4f, 7e-5f}};
    auto m = testing::freshModel();
    m->problemKind = 'S';
    m->currentPrintoutAnswer = 'Y';
    m->pulseCount = static_cast<int16_t>(currents.size());
    RefModel r;
    crossref::startUp(r);
    r.pulseCount = m->pulseCount;
    for (size_t i = 0; i < currents.size(); ++i) {
        m->pulseCurrent(static_cast<int>(i + 1)) = currents[i];
        r.current[i + 1] = Cx{currents[i].re, currents[i].im};
    }
    testing::DialogueHarness h;
    reportCurrents(*m, h.dialogue);
    replaceZeroRealParts(*m);
    const std::vector<crossref::CurrentRow> rows = crossref::currentTable(r);
    const std::vector<std::string> got = h.reportRecords();
    ASSERT_EQ(got.size(), rows.size() + 5);
    BitComparison cmp;
    for (size_t i = 0; i < rows.size(); ++i) {
        const crossref::CurrentRow& c = rows[i];
        EXPECT_EQ(got[i + 5], Fmt()
                                  .x(2)
                                  .i(static_cast<long>(i + 1), 4)
                                  .x(10)
                                  .f(c.re, 10, 7)
                                  .x(7)
                                  .f(c.im, 10, 7)
                                  .x(7)
                                  .f(c.amplitude, 10, 7)
                                  .x(7)
                                  .f(c.phase, 10, 5)
                                  .str());
    }
    compareCurrents(cmp, *m, r);
    EXPECT_EQ(cmp.differ(), 0) << cmp.summary();
}

INSTANTIATE_TEST_SUITE_P(CrossCheck, StructureCrossCheck, ::testing::ValuesIn(structureCases()),
                         [](const ::testing::TestParamInfo<StructureCase>& param) {
                             return param.param.name;
                         });

}  // namespace
}  // namespace zantrix
