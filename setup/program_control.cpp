#include "setup/program_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/numeric.h"
#include "core/records.h"
#include "core/report_format.h"

namespace zantrix {

std::string environmentFault(const ModelState& model, int environment) {
    for (int w = 1; w <= model.wireCount; ++w) {
        for (int e = 1; e <= 2; ++e) {
            const char* end = e == 1 ? "end one" : "end two";
            if (environment == 3 && model.wireEndZ(w, e) < 0.0f)
                return "the real ground fills z < 0, and " + std::string(end) + " of wire " +
                       std::to_string(w) +
                       " lies below it at z = " + formatShort(model.wireEndZ(w, e)) +
                       ": answer 1 (free space), or move the structure above the ground";
            if (environment == 2 && model.wireEndZ(w, e) < 0.0f)
                return "perfect ground fills z < 0, and " + std::string(end) + " of wire " +
                       std::to_string(w) +
                       " lies below it at z = " + formatShort(model.wireEndZ(w, e)) +
                       ": answer 1 (free space), or move the structure above the ground";
            if (environment == 1 && model.wireEndConnection(w, e) == -w)
                return "free space has no ground, and " + std::string(end) + " of wire " +
                       std::to_string(w) + " is joined to its image in the ground (connection " +
                       std::to_string(-w) + "): answer 2 (perfect ground)";
        }
    }
    return "";
}

namespace {

// The largest distance between two wire ends of the structure, metres.
double structureSpan(const ModelState& model) {
    double span = 0.0;
    for (int i = 1; i <= model.wireCount; ++i)
        for (int a = 1; a <= 2; ++a)
            for (int j = i; j <= model.wireCount; ++j)
                for (int b = 1; b <= 2; ++b) {
                    const double dx = double{model.wireEndX(i, a)} - model.wireEndX(j, b);
                    const double dy = double{model.wireEndY(i, a)} - model.wireEndY(j, b);
                    const double dz = double{model.wireEndZ(i, a)} - model.wireEndZ(j, b);
                    span = std::max(span, std::sqrt(dx * dx + dy * dy + dz * dz));
                }
    return span;
}

// The constants of a real ground, read list-directed from one line; a null
// value keeps the last accepted one. A permittivity below 1 or a negative
// conductivity has no ground and is refused.
void askGroundConstants(ModelState& model, Dialogue& dialogue) {
    for (;;) {
        float permittivity = static_cast<float>(model.ground.relativePermittivity);
        float conductivity = static_cast<float>(model.ground.conductivity);
        dialogue.console.prompt(" Relative permittivity, conductivity (S/m) ? ");
        dialogue.answers.readList({permittivity, conductivity},
                                  "Relative permittivity, conductivity (S/m) ?");
        if (!(permittivity >= 1.0f) || !std::isfinite(permittivity)) {
            refuse(dialogue,
                   "the relative permittivity of a ground is at least 1 (average soil: "
                   "13, sea water: 81)");
            continue;
        }
        if (!(conductivity >= 0.0f) || !std::isfinite(conductivity)) {
            refuse(dialogue,
                   "the conductivity of a ground is at least 0 S/m (average soil: "
                   "0.005, sea water: 5)");
            continue;
        }
        model.ground = GroundConstants{permittivity, conductivity};
        return;
    }
}

}  // namespace

std::vector<CodedWarning> realGroundWarnings(const ModelState& model, float wavelength) {
    std::vector<CodedWarning> warnings;
    if (model.environment != 3) return warnings;
    for (int w = 1; w <= model.wireCount; ++w) {
        // A wire is joined to the ground at an end that has its own image
        // pulse there, or that meets other wires on the ground (the first of
        // them holds the image pulse of the joint).
        int end = 0;
        for (int e = 1; e <= 2 && end == 0; ++e)
            if (model.wireEndConnection(w, e) == -w || model.wireEndZ(w, e) == 0.0f) end = e;
        if (end != 0) {
            // The pulse that spans the joint and its image.
            int pulse = 0;
            for (int i = 1; i <= model.pulseCount && pulse == 0; ++i) {
                if (!isGroundPulse(model, i)) continue;
                const int c = pulseCentrePoint(model, i);
                if (float(model.pointX(c)) == model.wireEndX(w, end) &&
                    float(model.pointY(c)) == model.wireEndY(w, end))
                    pulse = i;
            }
            // The joint's pulse carries its own image half as a perfect
            // contact, while the images of the wire's other pulses are
            // weighted by the reflection coefficients: where the two images
            // meet, half a segment below the ground, their charges do not
            // cancel, and that charge comes nearer as the segments shrink.
            // The reactance then grows with every halving of the segments
            // and the resistance can come out negative (a receiving loop
            // fed and loaded at the ground: -2076 + j5015 ohms at 1.8 MHz).
            std::string warning =
                "wire " + std::to_string(w) +
                " is joined to the real ground: the reflection coefficients stand poorly for a "
                "joint, so the impedance is uncertain (its resistance can even come out "
                "negative) and refining does not help; compute it over perfect ground with the "
                "resistance of the radials or the ground rod as a load";
            if (pulse != 0) warning += " on pulse " + std::to_string(pulse);
            warning += ", or raise it on elevated radials";
            warnings.push_back({warning_code::kGroundJoint, warning});
            continue;
        }
        const double lowest =
            std::min(model.wireEndZ(w, 1), model.wireEndZ(w, 2)) / double{wavelength};
        char height[32];
        std::snprintf(height, sizeof height, "%.3g", lowest);
        if (lowest < kLowOverGround)
            warnings.push_back(
                {warning_code::kGroundLow,
                 "wire " + std::to_string(w) + " comes within " + height +
                     " wavelength of the real ground, below about " +
                     formatShort(float{kLowOverGround}) +
                     ": the reflection coefficients there stand poorly for the ground's near "
                     "field, and the impedance is uncertain"});
    }
    return warnings;
}

std::vector<CodedWarning> wavelengthWarnings(const ModelState& model, float wavelength) {
    std::vector<CodedWarning> warnings;
    const double spanWavelengths = structureSpan(model) / wavelength;
    if (spanWavelengths > kKilohertzSpan && spanWavelengths / 1000.0 >= kKilohertzFloor) {
        const float meant = static_cast<float>(model.frequencyMhz / 1000.0);
        warnings.push_back({warning_code::kKilohertz,
                            "the structure is " + formatShort(static_cast<float>(spanWavelengths)) +
                                " wavelengths across at " + formatShort(model.frequencyMhz) +
                                " MHz: the frequency was probably typed in kHz; " +
                                formatShort(model.frequencyMhz) + " kHz is " + formatShort(meant) +
                                " MHz, where the structure is " +
                                formatShort(static_cast<float>(spanWavelengths / 1000.0)) +
                                " wavelength across"});
    }
    for (int w = 1; w <= model.wireCount; ++w) {
        // Compared in single precision, so that a segment typed as a tenth of
        // the wavelength is not taken for a longer one by its rounding.
        const float fraction = S(X(model.segmentLength(w)) / X(wavelength));
        if (fraction <= 0.1f && fraction >= 0.001f) continue;
        warnings.push_back(
            {fraction > 0.1f ? warning_code::kSegmentLong : warning_code::kSegmentShort,
             "the segments of wire " + std::to_string(w) + " are " + formatShort(fraction) +
                 " wavelength long, " +
                 (fraction > 0.1f ? "longer than 0.1: the pulses cannot follow the "
                                    "current; use more segments"
                                  : "shorter than 0.001: the kernel loses its "
                                    "accuracy; use fewer segments")});
    }
    return warnings;
}

void reportFrequency(Report& report, float frequencyMhz, float wavelength) {
    report.record("");
    report.record("");
    report.record(Fmt().x(21).t(kProgramControlTitle));
    report.record("");
    report.record(Fmt(" Frequency   = ")
                      .f(frequencyMhz, 9, 4)
                      .t(" MHz;  Wavelength = ")
                      .f(wavelength, 8, 3)
                      .t(" meters"));
}

void reportEnvironment(Report& report, int16_t environment, const GroundConstants& ground) {
    if (environment == 3) {
        report.record(Fmt(" Environment = ").i(environment, 2).t(" (3 = Real Ground)"));
        report.record(Fmt(" Ground: relative permittivity = ")
                          .t(formatShort(static_cast<float>(ground.relativePermittivity)))
                          .t(", conductivity = ")
                          .t(formatShort(static_cast<float>(ground.conductivity)))
                          .t(" S/m"));
        return;
    }
    report.record(
        Fmt(" Environment = ").i(environment, 2).t(" (1 = Free Space, 2 = Perfect       Ground)"));
}

std::string frequencyFault(const ModelState& model, float frequency) {
    if (!(frequency > 0.0f)) return "the frequency must be above 0 MHz";
    // An infinite frequency has a wavelength of 0, whose wave number would
    // divide by it.
    if (!std::isfinite(frequency) || !waveQuantitiesFinite(waveQuantities(model.pi, frequency)))
        return "the frequency lies outside the range the program can compute";
    return "";
}

float takeFrequency(ModelState& model, float frequency) {
    const WaveQuantities<float> q = waveQuantities(model.pi, frequency);
    model.frequencyMhz = frequency;
    model.matrixScale = q.matrixScale;
    model.waveNumber = q.waveNumber;
    model.halfWaveNumberSquared = q.halfWaveNumberSquared;
    return q.wavelength;
}

bool environmentCodeTaken(int environment, bool precise) {
    return environment == 1 || environment == 2 || (environment == 3 && precise);
}

std::string environmentAnswerFault(const ModelState& model, int environment, bool precise) {
    if (environment == 3 && !precise)
        return "a real ground (3) is computed in the precise arithmetic only: run with "
               "--precise, or answer 1 (free space) or 2 (perfect ground)";
    return environmentFault(model, environment);
}

void runProgramControl(ModelState& model, Dialogue& dialogue) {
    Console& console = dialogue.console;
    Report& report = dialogue.report;

    // The stored matrix no longer matches what is about to be asked.
    model.matrixSolved = 0;

    console.record("");
    console.record(" Program control");

    // Frequency: a null answer keeps the last accepted one. A frequency of
    // zero or below has no wavelength, and one so far out of range that the
    // wavelength or the wave quantities overflow single precision would
    // carry infinities into the matrix; both are refused and asked again.
    float frequency = model.frequencyMhz;
    for (;;) {
        console.prompt(" Frequency (MHz): ");
        dialogue.answers.readList({frequency}, "Frequency (MHz):");
        const std::string fault = frequencyFault(model, frequency);
        if (fault.empty()) break;
        refuse(dialogue, fault);
        frequency = model.frequencyMhz;
    }
    const float wavelength = takeFrequency(model, frequency);

    // Report: the program control section.
    reportFrequency(report, model.frequencyMhz, wavelength);
    console.record(Fmt(" Wavelength = ").f(wavelength, 7, 3).t(" meters"));

    // Environment: asked until it is 1 or 2, silently, as the question says
    // which answers it takes; refused, with the reason, when the structure
    // does not fit it.
    // The precise arithmetic also takes 3, a real ground, whose constants
    // it asks next; the default arithmetic refuses it.
    const bool precise = preciseArithmetic(dialogue);
    int16_t environment = model.environment;
    for (;;) {
        console.prompt(" Environment (1-free space, 2-ground)? ");
        dialogue.answers.readList({environment}, "Environment (1-free space, 2-ground)?");
        if (!environmentCodeTaken(environment, precise) && environment != 3) continue;
        const std::string fault = environmentAnswerFault(model, environment, precise);
        if (fault.empty()) break;
        refuse(dialogue, fault);
        environment = model.environment;
    }
    model.environment = environment;
    if (environment == 3) askGroundConstants(model, dialogue);
    reportEnvironment(report, model.environment, model.ground);

    for (const CodedWarning& w : wavelengthWarnings(model, wavelength))
        warn(dialogue, w.code, w.message);
    for (const CodedWarning& w : realGroundWarnings(model, wavelength))
        warn(dialogue, w.code, w.message);
}

}  // namespace zantrix
