#include "app/analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>

#include "app/engine.h"
#include "app/health.h"
#include "app/passes.h"
#include "core/answers.h"
#include "core/dialogue.h"
#include "core/model_state.h"
#include "core/warning_codes.h"
#include "farfield/pattern.h"
#include "setup/excitation.h"
#include "solution/source_values.h"

namespace zantrix {

namespace {

// The first pass of a run on a dialogue whose console and report write
// nothing, with a stopped clock, that ends at the first refusal.
class SilentPass {
public:
    template <class Answers>
    SilentPass(Answers& answers, Arithmetic arithmetic, int threads, double memoryBytes)
        : model(std::make_unique<ModelState>()),
          reader_(answers, console_),
          dialogue(Dialogue{console_, report_, reader_, [] { return LocalTime{}; }}) {
        setStartUpConstants(*model);
        if (arithmetic == Arithmetic::Precise) applyPreciseCapacity(*model, threads, memoryBytes);
        dialogue.refusalEndsDialogue = true;
    }

    // The questions of the pass: the geometry stage, then the pass entered at
    // program control up to its loads. Returns the refusal or the run-time
    // error that ended them (the latter as runErrorText gives it), empty when
    // every answer was taken.
    template <class RunErrorText>
    std::string ask(RunErrorText runErrorText) {
        try {
            runGeometryStage(*model, dialogue);
            askPassInput(*model, dialogue, PassEntry::ProgramControl);
        } catch (const Refusal& refusal) {
            return refusal.message;
        } catch (const RunError& error) {
            return runErrorText(error);
        }
        return "";
    }

    // The model is large (the 72 x 72 matrix); it is kept off the stack.
    std::unique_ptr<ModelState> model;

private:
    // A console and report that take every character and keep none: the
    // writers treat a stream that refuses characters as a lost console or a
    // failed report file.
    struct DiscardingBuffer : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    DiscardingBuffer discard_;
    std::ostream sink_{&discard_};
    Console console_{sink_, false};
    Report report_{sink_};
    AnswerReader reader_;

public:
    Dialogue dialogue;
};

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
    if (in.environment == 3)
        a.add(static_cast<float>(in.ground.relativePermittivity),
              static_cast<float>(in.ground.conductivity));
    if (in.environment != 1 && in.environment != 2 && in.environment != 3) return a.answers();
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

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// The error of a pass whose answers were handed over: a question asked again
// without a refusal (the environment, the problem kind) finds no answer left.
std::string givenAnswerError(const RunError& error) {
    if (error.kind == RunError::Kind::EndOfInput)
        return "the answer to \"" + error.request + "\" is not one the question takes";
    return joinLines(runErrorReport(error));
}

// The Source Data values, taken where the program prints them: before the
// current table settles the zero real parts of the currents.
template <typename Real>
void collectSourceResults(const BasicModelState<Real>& model, AnalysisResult& r) {
    if (model.problemKind != 'S') {
        Real power = Real(0);
        for (int s = 1; s <= model.sourceCount; ++s) {
            const BasicSourceData<Real> d = sourceData(model, s, power);
            power = d.powerSum;
            r.sources.push_back(SourceResult{d.pulse, d.voltage.re, d.voltage.im, d.current.re,
                                             d.current.im, d.currentFlows, d.impedance.re,
                                             d.impedance.im, d.powerSum});
        }
    }
    r.inputPower = model.inputPower;
}

// The pulse currents and the pattern, as the current table and the pattern
// see them: after the currents are settled.
template <typename Real>
void collectCurrentsAndPattern(const BasicModelState<Real>& model, const AnalysisInput& input,
                               AnalysisResult& r) {
    for (int k = 1; k <= model.pulseCount; ++k)
        r.pulseCurrents.emplace_back(model.pulseCurrent(k).re, model.pulseCurrent(k).im);
    r.radarCrossSection = model.problemKind == 'S';
    if (!input.pattern) return;
    r.gainUndefined = !forEachPatternPoint(model, [&r](const BasicPatternPoint<Real>& p) {
        r.pattern.push_back(PatternRow{p.zenith, p.azimuth, p.vertical.level, p.horizontal.level,
                                       totalLevelDb(p.vertical.level, p.horizontal.level),
                                       p.vertical.phase, p.horizontal.phase});
    });
}

std::string joinedWarnings(const std::vector<std::string>& warnings) {
    std::string text;
    for (const std::string& w : warnings) {
        if (!text.empty()) text += "; ";
        text += w;
    }
    return text;
}

}  // namespace

InputOrError readAnswerFile(std::string_view answers, Arithmetic arithmetic) {
    InputOrError out;
    std::istringstream in{std::string(answers)};
    SilentPass pass(in, arithmetic, 1, 0);
    pass.dialogue.pointsInSinglePrecision = arithmetic == Arithmetic::Default;
    TypedInput typed;
    pass.dialogue.typed = &typed;
    pass.dialogue.warningCodes = &out.warningCodes;
    out.error = pass.ask([](const RunError& error) { return joinLines(runErrorReport(error)); });
    if (!out.error.empty()) return out;

    const ModelState& m = *pass.model;
    AnalysisInput& input = out.input;
    input.wires = typed.wires;
    input.frequencyMhz = m.frequencyMhz;
    input.environment = m.environment;
    input.ground = m.ground;
    input.problemKind = m.problemKind;
    input.sources = typed.sources;
    input.incidenceTheta = m.incidenceTheta;
    input.incidencePhi = m.incidencePhi;
    input.polarisationAngle = m.polarisationAngle;
    input.printCurrents = m.currentPrintoutAnswer != 'N';
    input.pattern = m.patternAnswer != 'N';
    if (input.pattern) {
        input.zenith = AngleRange{m.zenithStart, m.zenithStep, m.zenithCount};
        input.azimuth = AngleRange{m.azimuthStart, m.azimuthStep, m.azimuthCount};
    }
    input.loads = typed.loads;
    // The dialogue gives every wire the one conductivity it asks.
    if (m.wireCount > 0) input.wireConductivity = static_cast<float>(m.wireConductivity(1));
    for (int s = 1; s <= m.sourceCount && m.problemKind != 'S'; ++s) {
        const int centre = pulseCentrePoint(m, m.sourcePulse(s));
        out.sourcePoints.push_back({m.pointX(centre), m.pointY(centre), m.pointZ(centre)});
    }
    out.ok = true;
    return out;
}

namespace {

Vector3 pointOf(const float (&p)[3]) { return Vector3{p[0], p[1], p[2]}; }

AngleSpan spanOf(const AngleRange& r) { return AngleSpan{r.start, r.step, r.count}; }

}  // namespace

Model modelOf(const AnalysisInput& input) {
    Model m;
    for (size_t i = 0; i < input.wires.size(); ++i) {
        const WireSpec& w = input.wires[i];
        const int number = static_cast<int>(i) + 1;
        ModelWire wire;
        wire.segments = w.segments;
        wire.endOne = pointOf(w.endOne);
        wire.endTwo = pointOf(w.endTwo);
        wire.joinOne = joinOfConnection(w.endOneConnection, 1, number);
        wire.joinTwo = joinOfConnection(w.endTwoConnection, 2, number);
        wire.radius = w.radius;
        wire.conductivity = input.wireConductivity;
        m.wires.push_back(wire);
    }
    m.environment.kind = input.environment == 3   ? Environment::Kind::RealGround
                         : input.environment == 2 ? Environment::Kind::PerfectGround
                                                  : Environment::Kind::FreeSpace;
    if (input.environment == 3) {
        m.environment.relativePermittivity = input.ground.relativePermittivity;
        m.environment.conductivity = input.ground.conductivity;
    }
    m.frequenciesMhz = {input.frequencyMhz};
    m.problem = input.problemKind == 'S' ? Model::Problem::Scatterer : Model::Problem::Antenna;
    for (const SourceSpec& s : input.sources)
        m.sources.push_back(
            VoltageSource{Site::atPulse(s.pulse), sourceVoltsOf(s.magnitude, s.phaseDegrees)});
    m.wave = PlaneWave{input.incidenceTheta, input.incidencePhi, input.polarisationAngle};
    for (const LoadSpec& l : input.loads) {
        Load load;
        load.site = Site::atPulse(l.pulse);
        load.resistance = l.resistance;
        load.reactance = l.reactance;
        m.loads.push_back(load);
    }
    if (input.pattern) m.patterns.push_back(PatternRequest{spanOf(input.zenith), spanOf(input.azimuth)});
    m.options.printCurrents = input.printCurrents;
    return m;
}

ModelOrError readModel(std::string_view answers) {
    const InputOrError read = readAnswerFile(answers);
    ModelOrError out;
    out.ok = read.ok;
    out.error = read.error;
    out.warningCodes = read.warningCodes;
    if (read.ok) out.model = modelOf(read.input);
    return out;
}

AnalysisResult analyse(const AnalysisInput& input, Arithmetic arithmetic) {
    return analyse(input, arithmetic, 0, 0);
}

AnalysisResult analysisResultOf(const ModelResult& model, size_t frequency) {
    AnalysisResult r;
    r.ok = model.ok;
    r.error = model.error;
    if (!model.ok || frequency >= model.frequencies.size()) return r;
    const FrequencyResult& f = model.frequencies[frequency];
    r.warningCodes = model.warningCodes;
    r.singularMatrix = f.singularMatrix;
    if (f.singularMatrix) return r;
    for (const FeedResult& s : f.sources) {
        r.sources.push_back(SourceResult{s.site.pulse, s.voltage.real(), s.voltage.imag(),
                                         s.current.real(), s.current.imag(), s.impedanceDefined,
                                         s.impedance.real(), s.impedance.imag(), s.powerSum});
    }
    r.inputPower = f.inputPower;
    for (const std::complex<double>& i : f.pulseCurrents) r.pulseCurrents.emplace_back(i.real(), i.imag());
    r.radarCrossSection = model.radarCrossSection;
    r.gainUndefined = f.gainUndefined;
    if (!f.patterns.empty() && !f.gainUndefined) {
        for (const PatternSample& p : f.patterns[0])
            r.pattern.push_back(PatternRow{p.zenith, p.azimuth, p.vertical, p.horizontal, p.total,
                                           p.verticalPhase, p.horizontalPhase});
    }
    // The precise arithmetic checks its results against the range of its
    // reals alone: its warnings after a solution are those.
    std::vector<std::string> range;
    for (size_t k = 0; k < f.warnings.size(); ++k) {
        r.warningCodes.push_back(f.warningCodes[k]);
        if (f.warningCodes[k] == warning_code::kRange) range.push_back(f.warnings[k]);
    }
    r.health = HealthResult{!range.empty(), range.empty(), joinedWarnings(range)};
    return r;
}

AnalysisResult analyse(const AnalysisInput& input, Arithmetic arithmetic, int threads,
                       double memoryBytes) {
    if (arithmetic == Arithmetic::Precise) {
        // The dialogue asks the environment and the problem kind again until
        // it has a code it takes; handed over, another code is an error.
        for (const auto& [taken, request] :
             {std::pair{input.environment >= 1 && input.environment <= 3,
                        "Environment (1-free space, 2-ground)?"},
              std::pair{input.problemKind == 'A' || input.problemKind == 'S',
                        "Antenna or Scattering Problem (A/S)?"}}) {
            if (taken) continue;
            AnalysisResult refused;
            refused.error =
                std::string("the answer to \"") + request + "\" is not one the question takes";
            return refused;
        }
        Model model = modelOf(input);
        model.options.threads = threads;
        model.options.memoryBytes = memoryBytes;
        return analysisResultOf(analyseModel(model), 0);
    }
    AnalysisResult result;
    // The written arithmetic's dialogue does not ask the wires' conductivity.
    if (input.wireConductivity != 0.0f) {
        result.error = "a wire conductivity is computed in the precise arithmetic only";
        return result;
    }
    const std::vector<GivenAnswer> answers = passAnswers(input);
    SilentPass pass(answers, arithmetic, threads, memoryBytes);
    pass.dialogue.pointsInSinglePrecision = arithmetic == Arithmetic::Default;
    pass.dialogue.warningCodes = &result.warningCodes;
    result.error = pass.ask(givenAnswerError);
    if (!result.error.empty()) return result;

    result.ok = true;
    ModelState& model = *pass.model;
    ArithmeticState state(arithmetic);
    if (!solveMatrix(model, state, pass.dialogue)) {
        result.singularMatrix = true;
        return result;
    }
    solveCurrents(model, state);
    const HealthFinding finding = checkSolution(model, state);
    result.health = HealthResult{finding.checked, finding.sound, joinedWarnings(finding.warnings)};
    result.warningCodes.insert(result.warningCodes.end(), finding.warnings.size(), finding.code);
    if (arithmetic == Arithmetic::Precise) {
        collectSourceResults(*state.precise, result);
        settlePrintedCurrents(model, state);
        collectCurrentsAndPattern(*state.precise, input, result);
    } else {
        collectSourceResults(model, result);
        settlePrintedCurrents(model, state);
        collectCurrentsAndPattern(model, input, result);
    }
    return result;
}

}  // namespace zantrix
