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

char yesNo(bool yes) { return yes ? 'Y' : 'N'; }

// A count or a pulse number as a 16-bit field of the dialogue holds it:
// beyond its range, the field's largest value, which the capacities refuse.
int16_t fieldOf(long n) {
    return static_cast<int16_t>(std::clamp<long>(n, std::numeric_limits<int16_t>::min(),
                                                 std::numeric_limits<int16_t>::max()));
}

float single(double v) { return static_cast<float>(v); }

// What the written arithmetic's dialogue cannot type of a model, empty when
// it can type all of it.
std::string unwrittenFault(const Model& model) {
    const char* precise = " is computed in the precise arithmetic only";
    for (size_t w = 0; w < model.wires.size(); ++w) {
        const ModelWire& wire = model.wires[w];
        if (wire.conductivity != 0.0) return std::string("a wire conductivity") + precise;
        // A join to a later wire has a connection number, which the
        // dialogue refuses in its words; a join to itself or to no wire has
        // none.
        for (const WireEnd& end : {wire.joinOne, wire.joinTwo})
            if (end.join == WireEnd::Join::Wire &&
                (end.wire < 0 || end.wire == static_cast<int>(w) ||
                 (end.touchingEnd != 1 && end.touchingEnd != 2)))
                return "wire index " + std::to_string(w) +
                       " joins itself or no wire end: the dialogue joins a wire to the ends of "
                       "earlier wires";
    }
    if (!model.networks.empty()) return std::string("a network") + precise;
    if (model.options.refine != 1) return std::string("a refinement of the segments") + precise;
    if (model.patterns.size() > 1)
        return "the written arithmetic computes one pattern a pass; analyseModel computes several";
    for (const Load& l : model.loads) {
        if (l.kind != Load::Kind::Impedance)
            return std::string("a load of R, L and C evaluated at each frequency") + precise +
                   "; give its resistance and reactance";
    }
    return "";
}

// The pulse number the dialogue takes for `site` of `what` (the pulse, or
// the pulse the engine places a site by wire and point or by position on),
// or the reason it lies nowhere.
std::string sitePulse(const Model& model, const Site& site, const std::string& what,
                      int16_t& pulse) {
    if (site.by == Site::By::Pulse) {
        pulse = fieldOf(site.pulse);
        return "";
    }
    const SitePlacement placed = placeSite(model, site);
    if (!placed.ok) return what + " " + placed.error;
    pulse = fieldOf(placed.site.pulse);
    return "";
}

int environmentCode(const Environment& e) {
    switch (e.kind) {
        case Environment::Kind::FreeSpace:
            return 1;
        case Environment::Kind::PerfectGround:
            return 2;
        case Environment::Kind::RealGround:
            break;
    }
    return 3;
}

// The default model of one pass filled as the written arithmetic's dialogue
// fills it from the same answers, without asking: the geometry stage, program
// control, the excitation, the output options and the loads, by the
// dialogue's own steps in its order, every real of the model taken to single
// precision. Returns the refusal the dialogue would give first (in its
// words), empty when every value is taken; the codes of the warnings it
// would give are appended to warningCodes.
std::string fillWrittenModel(const Model& in, ModelState& model,
                             std::vector<std::string>& warningCodes) {
    if (std::string fault = unwrittenFault(in); !fault.empty()) return fault;
    // The geometry stage: the wires, their warnings, the pulse table.
    const int16_t wires = fieldOf(static_cast<long>(in.wires.size()));
    if (std::string fault = wireCountFault(model, wires); !fault.empty()) return fault;
    clearGeometry(model, wires);
    for (int16_t w = 1; w <= wires; ++w) {
        const ModelWire& given = in.wires[static_cast<size_t>(w - 1)];
        WireSpec wire;
        wire.segments = fieldOf(given.segments);
        const Vector3* ends[2] = {&given.endOne, &given.endTwo};
        float* points[2] = {wire.endOne, wire.endTwo};
        for (int e = 0; e < 2; ++e) {
            points[e][0] = single(ends[e]->x);
            points[e][1] = single(ends[e]->y);
            points[e][2] = single(ends[e]->z);
        }
        wire.endOneConnection = fieldOf(connectionOf(given.joinOne, 1, w));
        wire.endTwoConnection = fieldOf(connectionOf(given.joinTwo, 2, w));
        wire.radius = single(given.radius);
        if (std::string fault = takeWire(model, w, wire, &warningCodes); !fault.empty())
            return fault;
    }
    for (const CodedWarning& w : geometryWarnings(model, true)) warningCodes.push_back(w.code);
    completePulseTable(model);

    // Program control.
    model.matrixSolved = 0;
    const float frequencyMhz = single(in.frequenciesMhz.front());
    if (std::string fault = frequencyFault(model, frequencyMhz); !fault.empty()) return fault;
    const float wavelength = takeFrequency(model, frequencyMhz);
    const int16_t environment = static_cast<int16_t>(environmentCode(in.environment));
    if (std::string fault = environmentAnswerFault(model, environment, false); !fault.empty())
        return fault;
    model.environment = environment;
    for (const CodedWarning& w : wavelengthWarnings(model, wavelength))
        warningCodes.push_back(w.code);
    for (const CodedWarning& w : realGroundWarnings(model, wavelength))
        warningCodes.push_back(w.code);

    // The excitation.
    const bool antenna = in.problem == Model::Problem::Antenna;
    model.problemKind = antenna ? 'A' : 'S';
    if (antenna) {
        const int16_t count = fieldOf(static_cast<long>(in.sources.size()));
        if (std::string fault = sourceCountFault(model, count); !fault.empty()) return fault;
        model.sourceCount = count;
        model.growSourceTables(count);
        for (int i = 1; i <= count; ++i) {
            const VoltageSource& given = in.sources[static_cast<size_t>(i - 1)];
            SourceSpec source;
            if (std::string fault =
                    sitePulse(in, given.site, "source " + std::to_string(i - 1), source.pulse);
                !fault.empty())
                return fault;
            source.magnitude = single(given.polar ? given.magnitude : std::abs(given.volts));
            source.phaseDegrees =
                single(given.polar ? given.phaseDegrees : std::arg(given.volts) * 180.0 / M_PI);
            if (std::string fault = pulseNumberFault(model, source.pulse); !fault.empty())
                return fault;
            takeVoltageSource(model, i, source);
        }
    } else {
        model.incidenceTheta = single(in.wave.theta);
        model.incidencePhi = single(in.wave.phi);
        model.polarisationAngle = single(in.wave.polarisation);
        computePlaneWaveRightHandSide(model);
    }

    // The output options: a count below 1 is taken as 1.
    model.currentPrintoutAnswer = yesNo(in.options.printCurrents);
    model.patternAnswer = yesNo(!in.patterns.empty());
    if (!in.patterns.empty()) {
        const PatternRequest& p = in.patterns.front();
        model.zenithStart = single(p.zenith.start);
        model.zenithStep = single(p.zenith.step);
        model.zenithCount = p.zenith.count < 1 ? int16_t{1} : fieldOf(p.zenith.count);
        model.azimuthStart = single(p.azimuth.start);
        model.azimuthStep = single(p.azimuth.step);
        model.azimuthCount = p.azimuth.count < 1 ? int16_t{1} : fieldOf(p.azimuth.count);
    }

    // The loads.
    const int16_t loads = fieldOf(static_cast<long>(in.loads.size()));
    if (std::string fault = loadCountFault(model, loads); !fault.empty()) return fault;
    model.loadCount = loads;
    model.growLoadTables(loads);
    for (int k = 1; k <= loads; ++k) {
        const Load& given = in.loads[static_cast<size_t>(k - 1)];
        LoadSpec load{0, single(given.resistance), single(given.reactance)};
        if (std::string fault =
                sitePulse(in, given.site, "load " + std::to_string(k - 1), load.pulse);
            !fault.empty())
            return fault;
        if (std::string fault = pulseNumberFault(model, load.pulse); !fault.empty()) return fault;
        takeLoad(model, k, load);
    }
    return "";
}

}  // namespace

ModelOrError readAnswerFile(std::string_view answers, Arithmetic arithmetic) {
    ModelOrError out;
    std::istringstream in{std::string(answers)};
    SilentPass pass(in, arithmetic, 1, 0);
    pass.dialogue.pointsInSinglePrecision = arithmetic == Arithmetic::Default;
    pass.dialogue.warningCodes = &out.warningCodes;
    out.error = pass.ask([](const RunError& error) { return joinLines(runErrorReport(error)); });
    if (!out.error.empty()) return out;

    const ModelState& m = *pass.model;
    out.model = modelOfDialogue(m);
    // The silent pass's resources are its own: the model's are the machine's.
    out.model.options.threads = 0;
    out.model.options.memoryBytes = 0;
    for (int s = 1; s <= m.sourceCount && m.problemKind != 'S'; ++s) {
        const int centre = pulseCentrePoint(m, m.sourcePulse(s));
        out.sourcePoints.push_back({m.pointX(centre), m.pointY(centre), m.pointZ(centre)});
    }
    out.ok = true;
    return out;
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
    for (const std::complex<double>& i : f.pulseCurrents)
        r.pulseCurrents.emplace_back(i.real(), i.imag());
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

AnalysisResult analyse(const Model& model, Arithmetic arithmetic) {
    AnalysisResult result;
    if (model.frequenciesMhz.size() != 1) {
        result.error = "analyse takes a model of one frequency (this one has " +
                       std::to_string(model.frequenciesMhz.size()) +
                       "); analyseModel takes several";
        return result;
    }
    if (arithmetic == Arithmetic::Precise) return analysisResultOf(analyseModel(model), 0);
    const std::vector<GivenAnswer> noAnswers;
    SilentPass pass(noAnswers, arithmetic, model.options.threads, model.options.memoryBytes);
    result.error = fillWrittenModel(model, *pass.model, result.warningCodes);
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
