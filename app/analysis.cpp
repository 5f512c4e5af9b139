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
#include "app/silent_pass.h"
#include "core/answers.h"
#include "core/dialogue.h"
#include "core/model_state.h"
#include "core/warning_codes.h"
#include "farfield/pattern.h"
#include "geometry/geometry_checks.h"
#include "geometry/segmentation.h"
#include "geometry/wire_input.h"
#include "setup/excitation.h"
#include "setup/loads.h"
#include "setup/program_control.h"
#include "setup/pulse_lines.h"
#include "solution/source_values.h"

namespace zantrix {

namespace {

int16_t countOf(size_t n) {
    return static_cast<int16_t>(std::min<size_t>(n, std::numeric_limits<int16_t>::max()));
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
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
void collectCurrentsAndPattern(const BasicModelState<Real>& model, AnalysisResult& r) {
    for (int k = 1; k <= model.pulseCount; ++k)
        r.pulseCurrents.emplace_back(model.pulseCurrent(k).re, model.pulseCurrent(k).im);
    r.radarCrossSection = model.problemKind == 'S';
    if (model.patternAnswer == 'N') return;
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

// The error of a question that asks again, without a refusal, until its
// answer is one it takes (the environment, the problem kind): a pass handed
// over has no other answer to give.
std::string notTakenError(const char* request) {
    return std::string("the answer to \"") + request + "\" is not one the question takes";
}

char yesNo(bool yes) { return yes ? 'Y' : 'N'; }

// The default model of one pass filled as the written arithmetic's dialogue
// fills it from the same answers, without asking: the geometry stage, program
// control, the excitation, the output options and the loads, by the
// dialogue's own steps in its order. Returns the refusal the dialogue would
// give first (in its words), empty when every value is taken; the codes of
// the warnings it would give are appended to warningCodes.
std::string fillWrittenModel(const AnalysisInput& in, ModelState& model,
                             std::vector<std::string>& warningCodes) {
    // The geometry stage: the wires, their warnings, the pulse table.
    const int16_t wires = countOf(in.wires.size());
    if (std::string fault = wireCountFault(model, wires); !fault.empty()) return fault;
    clearGeometry(model, wires);
    for (int16_t w = 1; w <= wires; ++w) {
        const std::string fault =
            takeWire(model, w, in.wires[static_cast<size_t>(w - 1)], &warningCodes);
        if (!fault.empty()) return fault;
    }
    for (const CodedWarning& w : geometryWarnings(model, true)) warningCodes.push_back(w.code);
    completePulseTable(model);

    // Program control.
    model.matrixSolved = 0;
    if (std::string fault = frequencyFault(model, in.frequencyMhz); !fault.empty()) return fault;
    const float wavelength = takeFrequency(model, in.frequencyMhz);
    if (!environmentCodeTaken(in.environment, false) && in.environment != 3)
        return notTakenError("Environment (1-free space, 2-ground)?");
    if (std::string fault = environmentAnswerFault(model, in.environment, false); !fault.empty())
        return fault;
    model.environment = in.environment;
    for (const CodedWarning& w : wavelengthWarnings(model, wavelength))
        warningCodes.push_back(w.code);
    for (const CodedWarning& w : realGroundWarnings(model, wavelength))
        warningCodes.push_back(w.code);

    // The excitation.
    if (in.problemKind != 'A' && in.problemKind != 'S')
        return notTakenError("Antenna or Scattering Problem (A/S)?");
    model.problemKind = in.problemKind;
    if (in.problemKind == 'A') {
        const int16_t count = countOf(in.sources.size());
        if (std::string fault = sourceCountFault(model, count); !fault.empty()) return fault;
        model.sourceCount = count;
        model.growSourceTables(count);
        for (int i = 1; i <= count; ++i) {
            const SourceSpec& source = in.sources[static_cast<size_t>(i - 1)];
            if (std::string fault = pulseNumberFault(model, source.pulse); !fault.empty())
                return fault;
            takeVoltageSource(model, i, source);
        }
    } else {
        model.incidenceTheta = in.incidenceTheta;
        model.incidencePhi = in.incidencePhi;
        model.polarisationAngle = in.polarisationAngle;
        computePlaneWaveRightHandSide(model);
    }

    // The output options: a count below 1 is taken as 1.
    model.currentPrintoutAnswer = yesNo(in.printCurrents);
    model.patternAnswer = yesNo(in.pattern);
    if (in.pattern) {
        model.zenithStart = in.zenith.start;
        model.zenithStep = in.zenith.step;
        model.zenithCount = in.zenith.count < 1 ? int16_t{1} : in.zenith.count;
        model.azimuthStart = in.azimuth.start;
        model.azimuthStep = in.azimuth.step;
        model.azimuthCount = in.azimuth.count < 1 ? int16_t{1} : in.azimuth.count;
    }

    // The loads.
    const int16_t loads = countOf(in.loads.size());
    if (std::string fault = loadCountFault(model, loads); !fault.empty()) return fault;
    model.loadCount = loads;
    model.growLoadTables(loads);
    for (int k = 1; k <= loads; ++k) {
        const LoadSpec& load = in.loads[static_cast<size_t>(k - 1)];
        if (std::string fault = pulseNumberFault(model, load.pulse); !fault.empty()) return fault;
        takeLoad(model, k, load);
    }
    return "";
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
    m.environment = environmentOf(input.environment, input.ground);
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
            refused.error = notTakenError(request);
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
    const std::vector<GivenAnswer> noAnswers;
    SilentPass pass(noAnswers, arithmetic, threads, memoryBytes);
    result.error = fillWrittenModel(input, *pass.model, result.warningCodes);
    if (!result.error.empty()) return result;
    solveWrittenPass(pass, result);
    return result;
}

void solveWrittenPass(SilentPass& pass, AnalysisResult& result) {
    result.ok = true;
    ModelState& model = *pass.model;
    ArithmeticState state(Arithmetic::Written);
    if (!solveMatrix(model, state, pass.dialogue)) {
        result.singularMatrix = true;
        return;
    }
    solveCurrents(model, state);
    const HealthFinding finding = checkSolution(model, state);
    result.health = HealthResult{finding.checked, finding.sound, joinedWarnings(finding.warnings)};
    result.warningCodes.insert(result.warningCodes.end(), finding.warnings.size(), finding.code);
    collectSourceResults(model, result);
    settlePrintedCurrents(model, state);
    collectCurrentsAndPattern(model, result);
}

}  // namespace zantrix
