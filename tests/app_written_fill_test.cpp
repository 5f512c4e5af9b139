// The written arithmetic of the analysis interface fills the default model
// directly by the dialogue's steps. Its reference here is the dialogue
// itself: the same pass handed over as answers and asked silently, then
// solved alike. Both must agree to the bit in every value, warning code and
// refusal, on the examples, scatterers, grounds, several sources, loads on
// ground pulses and the dialogue's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/analysis.h"
#include "app/passes.h"
#include "app/silent_pass.h"
#include "core/answers.h"
#include "tests/program_runs.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::bitsOf;

int16_t countOf(size_t n) {
    return static_cast<int16_t>(std::min<size_t>(n, std::numeric_limits<int16_t>::max()));
}

char yesNo(bool yes) { return yes ? 'Y' : 'N'; }

// The answers of one pass in the order the dialogue asks for them.
class AnswerList {
public:
    template <class... Values>
    void add(Values... values) {
        answers_.push_back(GivenAnswer{GivenValue::of(values)...});
    }
    const std::vector<GivenAnswer>& answers() const { return answers_; }

private:
    std::vector<GivenAnswer> answers_;
};

std::vector<GivenAnswer> passAnswers(const AnalysisInput& in) {
    AnswerList a;
    a.add(countOf(in.wires.size()));
    for (const WireSpec& w : in.wires) {
        a.add(w.segments);
        a.add(w.endOne[0], w.endOne[1], w.endOne[2]);
        a.add(w.endOneConnection);
        a.add(w.endTwo[0], w.endTwo[1], w.endTwo[2]);
        a.add(w.endTwoConnection);
        a.add(w.radius);
    }
    a.add('N');  // Change geometry
    // The environment and the problem kind are asked again, without a
    // refusal, until the answer is one they take: the answers end there, and
    // the question finds none left.
    a.add(in.frequencyMhz);
    a.add(in.environment);
    if (in.environment != 1 && in.environment != 2) return a.answers();
    a.add(in.problemKind);
    if (in.problemKind != 'A' && in.problemKind != 'S') return a.answers();
    if (in.problemKind == 'A') {
        a.add(countOf(in.sources.size()));
        for (const SourceSpec& s : in.sources) a.add(s.pulse, s.magnitude, s.phaseDegrees);
    } else {
        a.add(in.incidenceTheta, in.incidencePhi);
        a.add(in.polarisationAngle);
    }
    a.add(yesNo(in.printCurrents));
    a.add(yesNo(in.pattern));
    if (in.pattern) {
        a.add(in.zenith.start, in.zenith.step, in.zenith.count);
        a.add(in.azimuth.start, in.azimuth.step, in.azimuth.count);
    }
    a.add(countOf(in.loads.size()));
    for (const LoadSpec& l : in.loads) a.add(l.pulse, l.resistance, l.reactance);
    return a.answers();
}

// The pass as the dialogue takes it from those answers, solved as the
// interface solves it.
AnalysisResult replayed(const AnalysisInput& input) {
    AnalysisResult result;
    const std::vector<GivenAnswer> answers = passAnswers(input);
    SilentPass pass(answers, Arithmetic::Written, 1, 0);
    pass.dialogue.pointsInSinglePrecision = true;
    pass.dialogue.warningCodes = &result.warningCodes;
    result.error = pass.ask([](const RunError& error) {
        if (error.kind == RunError::Kind::EndOfInput)
            return "the answer to \"" + error.request + "\" is not one the question takes";
        std::string text;
        for (const std::string& line : runErrorReport(error)) text += (text.empty() ? "" : "\n") + line;
        return text;
    });
    if (result.error.empty()) solveWrittenPass(pass, result);
    return result;
}

void expectSameToTheBit(const AnalysisResult& direct, const AnalysisResult& reference) {
    EXPECT_EQ(direct.ok, reference.ok);
    EXPECT_EQ(direct.error, reference.error);
    EXPECT_EQ(direct.singularMatrix, reference.singularMatrix);
    EXPECT_EQ(direct.warningCodes, reference.warningCodes);
    ASSERT_EQ(direct.sources.size(), reference.sources.size());
    for (size_t s = 0; s < direct.sources.size(); ++s) {
        const SourceResult& a = direct.sources[s];
        const SourceResult& b = reference.sources[s];
        EXPECT_EQ(a.pulse, b.pulse);
        EXPECT_EQ(a.impedanceDefined, b.impedanceDefined);
        for (const auto& [x, y] : {std::pair{a.voltageRe, b.voltageRe}, {a.voltageIm, b.voltageIm},
                                   {a.currentRe, b.currentRe}, {a.currentIm, b.currentIm},
                                   {a.impedanceRe, b.impedanceRe}, {a.impedanceIm, b.impedanceIm},
                                   {a.power, b.power}})
            EXPECT_EQ(bitsOf(x), bitsOf(y)) << "source " << s;
    }
    EXPECT_EQ(bitsOf(direct.inputPower), bitsOf(reference.inputPower));
    ASSERT_EQ(direct.pulseCurrents.size(), reference.pulseCurrents.size());
    for (size_t k = 0; k < direct.pulseCurrents.size(); ++k) {
        EXPECT_EQ(bitsOf(direct.pulseCurrents[k].first), bitsOf(reference.pulseCurrents[k].first))
            << "pulse " << k + 1;
        EXPECT_EQ(bitsOf(direct.pulseCurrents[k].second), bitsOf(reference.pulseCurrents[k].second))
            << "pulse " << k + 1;
    }
    EXPECT_EQ(direct.radarCrossSection, reference.radarCrossSection);
    EXPECT_EQ(direct.gainUndefined, reference.gainUndefined);
    ASSERT_EQ(direct.pattern.size(), reference.pattern.size());
    for (size_t k = 0; k < direct.pattern.size(); ++k) {
        const PatternRow& a = direct.pattern[k];
        const PatternRow& b = reference.pattern[k];
        for (const auto& [x, y] :
             {std::pair{a.zenith, b.zenith}, {a.azimuth, b.azimuth}, {a.vertical, b.vertical},
              {a.horizontal, b.horizontal}, {a.total, b.total},
              {a.verticalPhase, b.verticalPhase}, {a.horizontalPhase, b.horizontalPhase}})
            EXPECT_EQ(bitsOf(x), bitsOf(y)) << "pattern row " << k;
    }
    EXPECT_EQ(direct.health.checked, reference.health.checked);
    EXPECT_EQ(direct.health.sound, reference.health.sound);
    EXPECT_EQ(direct.health.message, reference.health.message);
}

AnalysisInput writtenInputOf(const std::string& answers) {
    const InputOrError read = readAnswerFile(answers, Arithmetic::Written);
    EXPECT_TRUE(read.ok) << read.error;
    return read.input;
}

WireSpec wire(int16_t segments, float x1, float y1, float z1, int16_t c1, float x2, float y2,
              float z2, int16_t c2, float radius) {
    return WireSpec{segments, {x1, y1, z1}, c1, {x2, y2, z2}, c2, radius};
}

// A half-wave dipole along z at 299.8 MHz, fed at its centre.
AnalysisInput dipole() {
    AnalysisInput in;
    in.wires = {wire(10, 0, 0, -0.25f, 0, 0, 0, 0.25f, 0, 0.001f)};
    in.frequencyMhz = 299.8f;
    in.sources = {{5, 1.0f, 0.0f}};
    in.pattern = true;
    in.zenith = {0, 30, 7};
    in.azimuth = {0, 45, 3};
    return in;
}

// A monopole on the ground with a radial-like horizontal wire at its top.
AnalysisInput groundedL() {
    AnalysisInput in;
    in.wires = {wire(6, 0, 0, 0, -1, 0, 0, 0.2f, 0, 0.001f),
                wire(6, 0, 0, 0.2f, 1, 0.2f, 0, 0.2f, 0, 0.001f)};
    in.frequencyMhz = 299.8f;
    in.environment = 2;
    in.sources = {{1, 1.0f, 0.0f}};
    return in;
}

TEST(WrittenFill, EqualsTheDialoguesReplayToTheBit) {
    struct Case {
        std::string name;
        std::function<AnalysisInput()> input;
        bool refused = false;  // the dialogue refuses the pass
    };
    std::vector<Case> cases;
    for (const char* example :
         {"beam", "changes", "dipole", "loaded_dipole", "loop", "monopole", "scatterer", "yagi"}) {
        const std::string answers = testing::exampleAnswers(std::string(example) + ".in");
        cases.push_back({example, [answers] { return writtenInputOf(answers); }});
    }
    cases.push_back({"scatterer over perfect ground", [] {
                         return writtenInputOf(testing::readWholeFile(
                             std::string(ZANTRIX_SOURCE_DIR) + "/tests/golden/scatterer_ground.in"));
                     }});
    cases.push_back({"no wires", [] {
                         return writtenInputOf(testing::readWholeFile(
                             std::string(ZANTRIX_SOURCE_DIR) + "/tests/golden/zero_wires.in"));
                     }});
    cases.push_back({"scatterer lit obliquely, horizontally polarised", [] {
                         AnalysisInput in = dipole();
                         in.problemKind = 'S';
                         in.incidenceTheta = 60;
                         in.incidencePhi = 30;
                         in.polarisationAngle = 90;
                         in.printCurrents = false;
                         return in;
                     }});
    cases.push_back({"three sources of different phase, loads, no table", [] {
                         AnalysisInput in = dipole();
                         in.sources = {{4, 1.0f, 0.0f}, {5, 2.0f, 90.0f}, {6, 0.5f, -45.0f}};
                         in.loads = {{2, 50.0f, 10.0f}, {8, 0.0f, -200.0f}};
                         in.printCurrents = false;
                         return in;
                     }});
    cases.push_back({"loads on a ground pulse and a junction over ground", [] {
                         AnalysisInput in = groundedL();
                         in.loads = {{1, 10.0f, 5.0f}, {6, 0.0f, 30.0f}};
                         in.pattern = true;
                         in.zenith = {0, 10, 0};  // a count below 1 is taken as 1
                         in.azimuth = {0, 90, -3};
                         return in;
                     }});
    cases.push_back({"no power: the gain undefined", [] {
                         AnalysisInput in = dipole();
                         in.sources = {{5, 0.0f, 0.0f}};
                         return in;
                     }});
    cases.push_back({"a thin radius and a structure far from the origin", [] {
                         AnalysisInput in = dipole();
                         in.wires = {wire(10, 0, 0, 3999.75f, 0, 0, 0, 4000.25f, 0, 1e-7f)};
                         return in;
                     }});
    cases.push_back({"values the dialogue takes unchecked: a pattern start and a voltage beyond "
                     "range",
                     [] {
                         AnalysisInput in = dipole();
                         in.zenith.start = std::numeric_limits<float>::quiet_NaN();
                         in.sources = {{5, 3e38f, 0.0f}};
                         return in;
                     }});
    // The refusals, each where the dialogue gives it first.
    auto changed = [&cases](const char* name, std::function<void(AnalysisInput&)> change,
                            std::function<AnalysisInput()> base = dipole) {
        cases.push_back({name,
                         [change, base] {
                             AnalysisInput in = base();
                             change(in);
                             return in;
                         },
                         true});
    };
    changed("27 wires", [](AnalysisInput& in) { in.wires.assign(27, in.wires[0]); });
    changed("no segments", [](AnalysisInput& in) { in.wires[0].segments = 0; });
    changed("one segment, both ends free", [](AnalysisInput& in) { in.wires[0].segments = 1; });
    changed("73 segments", [](AnalysisInput& in) { in.wires[0].segments = 74; });
    changed("a connection to no wire", [](AnalysisInput& in) { in.wires[0].endTwoConnection = 2; });
    changed("a junction whose ends do not meet",
            [](AnalysisInput& in) {
                in.wires.push_back(wire(4, 0.5f, 0, 0, 1, 1, 0, 0, 0, 0.001f));
            });
    changed("end one below the ground of a grounded wire",
            [](AnalysisInput& in) { in.wires[1].endOne[2] = -0.1f; }, groundedL);
    changed("zero length", [](AnalysisInput& in) { in.wires[0].endTwo[2] = in.wires[0].endOne[2]; });
    changed("radius 0", [](AnalysisInput& in) { in.wires[0].radius = 0.0f; });
    changed("radius larger than the wire", [](AnalysisInput& in) { in.wires[0].radius = 0.6f; });
    changed("radius whose square overflows", [](AnalysisInput& in) { in.wires[0].radius = 1e20f; });
    changed("frequency 0", [](AnalysisInput& in) { in.frequencyMhz = 0.0f; });
    changed("frequency out of range", [](AnalysisInput& in) { in.frequencyMhz = 1e-38f; });
    changed("environment 4", [](AnalysisInput& in) { in.environment = 4; });
    changed("a real ground", [](AnalysisInput& in) { in.environment = 3; });
    changed("a ground connection in free space", [](AnalysisInput& in) { in.environment = 1; },
            groundedL);
    changed("perfect ground under a wire below z = 0", [](AnalysisInput& in) { in.environment = 2; });
    changed("problem kind a", [](AnalysisInput& in) { in.problemKind = 'a'; });
    changed("73 sources", [](AnalysisInput& in) { in.sources.assign(73, in.sources[0]); });
    changed("source pulse 10 of 9", [](AnalysisInput& in) { in.sources[0].pulse = 10; });
    changed("second source on pulse 0",
            [](AnalysisInput& in) { in.sources.push_back(SourceSpec{0, 1.0f, 0.0f}); });
    changed("load pulse 0", [](AnalysisInput& in) { in.loads = {LoadSpec{0, 50.0f, 0.0f}}; });
    changed("73 loads", [](AnalysisInput& in) { in.loads.assign(73, LoadSpec{1, 1.0f, 0.0f}); });
    changed("a source on a structure of no wires", [](AnalysisInput& in) { in.wires.clear(); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    changed("end one not a number", [nan](AnalysisInput& in) { in.wires[0].endOne[1] = nan; });
    changed("end two infinite", [inf](AnalysisInput& in) { in.wires[0].endTwo[2] = inf; });
    changed("radius not a number", [nan](AnalysisInput& in) { in.wires[0].radius = nan; });
    changed("frequency not a number", [nan](AnalysisInput& in) { in.frequencyMhz = nan; });
    changed("frequency infinite", [inf](AnalysisInput& in) { in.frequencyMhz = inf; });
    changed("32767 segments", [](AnalysisInput& in) { in.wires[0].segments = 32767; });
    changed("segments of -5", [](AnalysisInput& in) { in.wires[0].segments = -5; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnalysisInput input = c.input();
        const AnalysisResult reference = replayed(input);
        EXPECT_EQ(reference.ok, !c.refused) << reference.error;
        expectSameToTheBit(analyse(input, Arithmetic::Written), reference);
    }
}

}  // namespace
}  // namespace zantrix
