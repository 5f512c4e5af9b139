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
#include "app/engine.h"
#include "app/passes.h"
#include "app/silent_pass.h"
#include "core/answers.h"
#include "tests/analysis_results.h"
#include "tests/program_runs.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::bitsOf;

// Holds a count at 32767, the top of int16_t, because a plain cast could wrap: 65537 items would
// otherwise be given as 1.
int16_t countOf(size_t n) {
    return static_cast<int16_t>(std::min<size_t>(n, std::numeric_limits<int16_t>::max()));
}

char yesNo(bool yes) { return yes ? 'Y' : 'N'; }

// The answers of one pass in the order the dialogue asks for them.
class AnswerList {
public:
    // One call makes one answer, and its arguments are the values of that answer: `add(x, y, z)`
    // answers a single question with three numbers. The argument's C++ type goes to
    // `GivenValue::of`, which is why callers cast to int16_t or float first.
    template <class... Values>
    void add(Values... values) {
        answers_.push_back(GivenAnswer{GivenValue::of(values)...});
    }
    const std::vector<GivenAnswer>& answers() const { return answers_; }

private:
    std::vector<GivenAnswer> answers_;
};

// The test cases build their models from float values, which a double holds exactly, so this
// conversion returns the very same float. NaN and infinity also pass through.
float single(double v) { return static_cast<float>(v); }

// The answers of the pass of `in` in the order the dialogue asks for them,
// every real as single precision holds it.
std::vector<GivenAnswer> passAnswers(const Model& in) {
    AnswerList a;
    // The count comes first. With no wires it is 0, the loop adds nothing, and the list goes
    // straight on to the geometry question.
    a.add(countOf(in.wires.size()));
    for (size_t k = 0; k < in.wires.size(); ++k) {
        const ModelWire& w = in.wires[k];
        // Wires are numbered from 1. `connectionOf` needs this number and the end, 1 or 2, to turn
        // a join back into the connection number that is typed.
        const int number = static_cast<int>(k) + 1;
        // Clamped before the cast so that a count out of range stays out of range: 70000 is given
        // as 32767, where a bare cast would make it 4464. Values such as -5 or 0 go through
        // unchanged, for the dialogue to refuse.
        a.add(static_cast<int16_t>(std::clamp(w.segments, -32768, 32767)));
        a.add(single(w.endOne.x), single(w.endOne.y), single(w.endOne.z));
        a.add(static_cast<int16_t>(connectionOf(w.joinOne, 1, number)));
        a.add(single(w.endTwo.x), single(w.endTwo.y), single(w.endTwo.z));
        a.add(static_cast<int16_t>(connectionOf(w.joinTwo, 2, number)));
        a.add(single(w.radius));
    }
    a.add('N');  // Change geometry
    // One pass has one frequency, so only the first is given. `front()` needs a list that is not
    // empty, which the caller must provide.
    a.add(single(in.frequenciesMhz.front()));
    // Free space is given as 1 and perfect ground as 2; whatever else the kind may be becomes 3,
    // the value that ends the list below.
    const int16_t environment = in.environment.kind == Environment::Kind::FreeSpace       ? 1
                                : in.environment.kind == Environment::Kind::PerfectGround ? 2
                                                                                          : 3;
    a.add(environment);
    // The written arithmetic asks a real ground again, without an answer
    // left to give.
    if (environment == 3) return a.answers();
    const bool antenna = in.problem == Model::Problem::Antenna;
    a.add(antenna ? 'A' : 'S');
    // The two problems take different numbers of answers. An antenna gives a source count and then
    // one answer of three values per source; a scatterer gives the two angles together and the
    // polarisation as an answer of its own, and its source list is not read.
    if (antenna) {
        a.add(countOf(in.sources.size()));
        for (const VoltageSource& s : in.sources)
            a.add(static_cast<int16_t>(s.site.pulse), single(s.magnitude), single(s.phaseDegrees));
    } else {
        a.add(single(in.wave.theta), single(in.wave.phi));
        a.add(single(in.wave.polarisation));
    }
    a.add(yesNo(in.options.printCurrents));
    a.add(yesNo(!in.patterns.empty()));
    // The six numbers may follow only after a Y, or later answers would meet the wrong questions.
    // Only the first request is used. Its counts are passed on even when zero or negative.
    if (!in.patterns.empty()) {
        const PatternRequest& p = in.patterns.front();
        a.add(single(p.zenith.start), single(p.zenith.step), static_cast<int16_t>(p.zenith.count));
        a.add(single(p.azimuth.start), single(p.azimuth.step),
              static_cast<int16_t>(p.azimuth.count));
    }
    // The load count is given even when it is 0. Each load is then one answer of pulse, resistance
    // and reactance.
    a.add(countOf(in.loads.size()));
    for (const Load& l : in.loads)
        a.add(static_cast<int16_t>(l.site.pulse), single(l.resistance), single(l.reactance));
    return a.answers();
}

// The pass as the dialogue takes it from those answers, solved as the
// interface solves it.
AnalysisResult replayed(const Model& input) {
    AnalysisResult result;
    const std::vector<GivenAnswer> answers = passAnswers(input);
    // `answers` and `result` are declared before the pass and so outlive it; the pass writes
    // warning codes through a pointer into `result`.
    SilentPass pass(answers, Arithmetic::Written, 1, 0);
    // Both settings must be in place before `ask`, which runs the questions.
    pass.dialogue.pointsInSinglePrecision = true;
    pass.dialogue.warningCodes = &result.warningCodes;
    // The returned text is empty when the pass was taken. Otherwise this handler words the
    // refusal, and the wording matters because it is compared with the interface's own. A real
    // ground, whose answers stop early, is reported through the EndOfInput branch.
    result.error = pass.ask([](const RunError& error) {
        if (error.kind == RunError::Kind::EndOfInput)
            return "the answer to \"" + error.request + "\" is not one the question takes";
        std::string text;
        // Lines are joined with a newline between them and none at the end: "a" and "b" become
        // "a\nb".
        for (const std::string& line : runErrorReport(error))
            text += (text.empty() ? "" : "\n") + line;
        return text;
    });
    // A refused pass is not solved; the result then carries the error and the warning codes
    // gathered up to that point.
    if (result.error.empty()) solveWrittenPass(pass, result);
    return result;
}

Model writtenInputOf(const std::string& answers) {
    // A failed read is recorded as a test failure but does not stop the run, so the model is
    // returned either way.
    const ModelOrError read = readAnswerFile(answers, Arithmetic::Written);
    EXPECT_TRUE(read.ok) << read.error;
    return read.model;
}

// A wire as the dialogue types it: its connection numbers become joins.
ModelWire wire(int segments, float x1, float y1, float z1, int c1, float x2, float y2, float z2,
               int c2, float radius, int number) {
    // `number` is the wire's own place in the structure, counted from 1. It must match its index
    // in `wires` plus one, since `passAnswers` converts the joins back with that number.
    ModelWire w;
    w.segments = segments;
    w.endOne = {x1, y1, z1};
    w.joinOne = joinOfConnection(c1, 1, number);
    w.endTwo = {x2, y2, z2};
    w.joinTwo = joinOfConnection(c2, 2, number);
    w.radius = radius;
    return w;
}

Load load(int pulse, float resistance, float reactance) {
    Load l;
    l.site = Site::atPulse(pulse);
    l.resistance = resistance;
    l.reactance = reactance;
    return l;
}

VoltageSource source(int pulse, float magnitude, float phase) {
    return polarSource(Site::atPulse(pulse), magnitude, phase);
}

// A half-wave dipole along z at 299.8 MHz, fed at its centre.
Model dipole() {
    Model in;
    // Ten segments with both ends free have nine inner points, pulses 1 to 9, so pulse 5 lies at z
    // = 0.
    in.wires = {wire(10, 0, 0, -0.25f, 0, 0, 0, 0.25f, 0, 0.001f, 1)};
    in.frequenciesMhz = {299.8f};
    in.sources = {source(5, 1.0f, 0.0f)};
    // Start, step and count: zenith 0 to 180 degrees by 30, azimuth 0, 45 and 90.
    in.patterns = {PatternRequest{{0, 30, 7}, {0, 45, 3}}};
    return in;
}

// A monopole on the ground with a radial-like horizontal wire at its top.
Model groundedL() {
    Model in;
    // Connection -1 puts end one of wire 1 on the ground; connection 1 on wire 2 joins it to wire
    // 1 at (0, 0, 0.2), where both ends must have the same coordinates.
    in.wires = {wire(6, 0, 0, 0, -1, 0, 0, 0.2f, 0, 0.001f, 1),
                wire(6, 0, 0, 0.2f, 1, 0.2f, 0, 0.2f, 0, 0.001f, 2)};
    in.frequenciesMhz = {299.8f};
    in.environment.kind = Environment::Kind::PerfectGround;
    in.sources = {source(1, 1.0f, 0.0f)};
    return in;
}

TEST(WrittenFill, EqualsTheDialoguesReplayToTheBit) {
    struct Case {
        std::string name;
        // The model is built when the case runs, not when it is listed, so a failure to read it is
        // reported under the name of the case.
        std::function<Model()> input;
        bool refused = false;  // the dialogue refuses the pass
    };
    std::vector<Case> cases;
    for (const char* example :
         {"beam", "changes", "dipole", "loaded_dipole", "loop", "monopole", "scatterer", "yagi"}) {
        const std::string answers = testing::exampleAnswers(std::string(example) + ".in");
        // The text is captured by value because the local string is gone before the case runs.
        cases.push_back({example, [answers] { return writtenInputOf(answers); }});
    }
    cases.push_back({"scatterer over perfect ground", [] {
                         return writtenInputOf(
                             testing::readWholeFile(std::string(ZANTRIX_SOURCE_DIR) +
                                                    "/tests/golden/scatterer_ground.in"));
                     }});
    // An empty structure is taken when nothing is placed on it; the refusal further down keeps a
    // source and so differs.
    cases.push_back({"no wires", [] {
                         return writtenInputOf(testing::readWholeFile(
                             std::string(ZANTRIX_SOURCE_DIR) + "/tests/golden/zero_wires.in"));
                     }});
    cases.push_back({"scatterer lit obliquely, horizontally polarised", [] {
                         Model in = dipole();
                         in.problem = Model::Problem::Scatterer;
                         in.wave = PlaneWave{60, 30, 90};
                         in.options.printCurrents = false;
                         return in;
                     }});
    cases.push_back(
        {"three sources of different phase, loads, no table", [] {
             Model in = dipole();
             in.sources = {source(4, 1.0f, 0.0f), source(5, 2.0f, 90.0f), source(6, 0.5f, -45.0f)};
             in.loads = {load(2, 50.0f, 10.0f), load(8, 0.0f, -200.0f)};
             in.options.printCurrents = false;
             return in;
         }});
    cases.push_back({"loads on a ground pulse and a junction over ground", [] {
                         Model in = groundedL();
                         in.loads = {load(1, 10.0f, 5.0f), load(6, 0.0f, 30.0f)};
                         // A count below 1 is taken as 1.
                         in.patterns = {PatternRequest{{0, 10, 0}, {0, 90, -3}}};
                         return in;
                     }});
    cases.push_back({"no power: the gain undefined", [] {
                         Model in = dipole();
                         in.sources = {source(5, 0.0f, 0.0f)};
                         return in;
                     }});
    // Near 4000 single precision moves in steps of 1/4096, about 0.00024 m, against segments of
    // 0.05 m, so a difference in the order or precision of the point arithmetic would show here.
    cases.push_back({"a thin radius and a structure far from the origin", [] {
                         Model in = dipole();
                         in.wires = {wire(10, 0, 0, 3999.75f, 0, 0, 0, 4000.25f, 0, 1e-7f, 1)};
                         return in;
                     }});
    // 3e38 is still finite in single precision, whose largest value is about 3.4e38, but its
    // square is not.
    cases.push_back(
        {"values the dialogue takes unchecked: a pattern start and a voltage beyond "
         "range",
         [] {
             Model in = dipole();
             in.patterns[0].zenith.start = std::numeric_limits<float>::quiet_NaN();
             in.sources = {source(5, 3e38f, 0.0f)};
             return in;
         }});
    // The refusals, each where the dialogue gives it first.
    auto changed = [&cases](const char* name, std::function<void(Model&)> change,
                            std::function<Model()> base = dipole) {
        // `change` and `base` are copied into the case because the parameters end with this call.
        // The base is built anew for each run, so a change cannot reach another case. The final
        // `true` marks the pass as refused.
        cases.push_back({name,
                         [change, base] {
                             Model in = base();
                             change(in);
                             return in;
                         },
                         true});
    };
    changed("27 wires", [](Model& in) { in.wires.assign(27, in.wires[0]); });
    changed("no segments", [](Model& in) { in.wires[0].segments = 0; });
    // A single segment with both ends free has no inner point and so no pulse.
    changed("one segment, both ends free", [](Model& in) { in.wires[0].segments = 1; });
    // With both ends free, 74 segments make 73 pulses, one more than the 72 of the written
    // capacity.
    changed("73 segments", [](Model& in) { in.wires[0].segments = 74; });
    changed("a join to a later wire",
            [](Model& in) { in.wires[0].joinTwo = joinOfConnection(2, 2, 1); });
    // The new wire starts at (0.5, 0, 0) and claims a join to wire 1, which lies wholly on the z
    // axis.
    changed("a junction whose ends do not meet",
            [](Model& in) { in.wires.push_back(wire(4, 0.5f, 0, 0, 1, 1, 0, 0, 0, 0.001f, 2)); });
    changed(
        "end one below the ground of a grounded wire",
        [](Model& in) { in.wires[1].endOne.z = -0.1f; }, groundedL);
    changed("zero length", [](Model& in) { in.wires[0].endTwo.z = in.wires[0].endOne.z; });
    changed("radius 0", [](Model& in) { in.wires[0].radius = 0.0f; });
    changed("radius larger than the wire", [](Model& in) { in.wires[0].radius = 0.6f; });
    // The square, 1e40, is beyond the single-precision limit of about 3.4e38, although the radius
    // itself is finite.
    changed("radius whose square overflows", [](Model& in) { in.wires[0].radius = 1e20f; });
    changed("frequency 0", [](Model& in) { in.frequenciesMhz = {0.0f}; });
    // The wavelength, 299.8 / 1e-38 or about 3e40, does not fit in single precision.
    changed("frequency out of range", [](Model& in) { in.frequenciesMhz = {1e-38f}; });
    changed("a real ground",
            [](Model& in) { in.environment.kind = Environment::Kind::RealGround; });
    changed(
        "a ground connection in free space",
        [](Model& in) { in.environment.kind = Environment::Kind::FreeSpace; }, groundedL);
    changed("perfect ground under a wire below z = 0",
            [](Model& in) { in.environment.kind = Environment::Kind::PerfectGround; });
    changed("73 sources", [](Model& in) { in.sources.assign(73, in.sources[0]); });
    changed("source pulse 10 of 9", [](Model& in) { in.sources[0].site = Site::atPulse(10); });
    // The first source stays valid, so the refusal has to come from the second one.
    changed("second source on pulse 0",
            [](Model& in) { in.sources.push_back(source(0, 1.0f, 0.0f)); });
    changed("load pulse 0", [](Model& in) { in.loads = {load(0, 50.0f, 0.0f)}; });
    changed("73 loads", [](Model& in) { in.loads.assign(73, load(1, 1.0f, 0.0f)); });
    // The source on pulse 5 remains while the structure has no pulses left.
    changed("a source on a structure of no wires", [](Model& in) { in.wires.clear(); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    changed("end one not a number", [nan](Model& in) { in.wires[0].endOne.y = nan; });
    changed("end two infinite", [inf](Model& in) { in.wires[0].endTwo.z = inf; });
    changed("radius not a number", [nan](Model& in) { in.wires[0].radius = nan; });
    changed("frequency not a number", [nan](Model& in) { in.frequenciesMhz = {nan}; });
    changed("frequency infinite", [inf](Model& in) { in.frequenciesMhz = {inf}; });
    // The largest int16_t value, which the clamp in `passAnswers` leaves as it is.
    changed("32767 segments", [](Model& in) { in.wires[0].segments = 32767; });
    changed("segments of -5", [](Model& in) { in.wires[0].segments = -5; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built once, so both sides work from the same model.
        const Model input = c.input();
        const AnalysisResult reference = replayed(input);
        // The reference is checked against the expected outcome first; otherwise a case refused by
        // both sides for an unintended reason would still count as agreement.
        EXPECT_EQ(reference.ok, !c.refused) << reference.error;
        testing::expectSameAnalysis(reference, analyse(input, Arithmetic::Written));
    }
}

}  // namespace
}  // namespace zantrix
