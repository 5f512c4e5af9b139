#include "setup/program_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/numeric.h"
#include "core/records.h"

namespace zantrix {

std::string environmentFault(const ModelState& model, int environment) {
    for (int w = 1; w <= model.wireCount; ++w) {
        for (int e = 1; e <= 2; ++e) {
            const char* end = e == 1 ? "end one" : "end two";
            if (environment == 2 && model.wireEndZ(w, e) < 0.0f)
                return "perfect ground fills z < 0, and " + std::string(end) + " of wire " +
                       std::to_string(w) + " lies below it at z = " +
                       formatShort(model.wireEndZ(w, e)) +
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

}  // namespace

std::vector<CodedWarning> wavelengthWarnings(const ModelState& model, float wavelength) {
    std::vector<CodedWarning> warnings;
    const double spanWavelengths = structureSpan(model) / wavelength;
    if (spanWavelengths > kKilohertzSpan && spanWavelengths / 1000.0 >= kKilohertzFloor) {
        const float meant = static_cast<float>(model.frequencyMhz / 1000.0);
        warnings.push_back(
            {warning_code::kKilohertz,
             "the structure is " + formatShort(static_cast<float>(spanWavelengths)) +
                 " wavelengths across at " + formatShort(model.frequencyMhz) +
                 " MHz: the frequency was probably typed in kHz; " +
                 formatShort(model.frequencyMhz) + " kHz is " + formatShort(meant) +
                 " MHz, where the structure is " +
                 formatShort(static_cast<float>(spanWavelengths / 1000.0)) + " wavelength across"});
    }
    for (int w = 1; w <= model.wireCount; ++w) {
        // Compared in single precision, so that a segment typed as a tenth of
        // the wavelength is not taken for a longer one by its rounding.
        const float fraction = S(X(model.segmentLength(w)) / X(wavelength));
        if (fraction <= 0.1f && fraction >= 0.001f) continue;
        warnings.push_back({fraction > 0.1f ? warning_code::kSegmentLong : warning_code::kSegmentShort,
                            "the segments of wire " + std::to_string(w) + " are " +
                           formatShort(fraction) + " wavelength long, " +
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
    report.record(Fmt().x(21).t("*** Program Control Data ***"));
    report.record("");
    report.record(Fmt(" Frequency   = ")
                      .f(frequencyMhz, 9, 4)
                      .t(" MHz;  Wavelength = ")
                      .f(wavelength, 8, 3)
                      .t(" meters"));
}

void reportEnvironment(Report& report, int16_t environment) {
    report.record(Fmt(" Environment = ")
                      .i(environment, 2)
                      .t(" (1 = Free Space, 2 = Perfect       Ground)"));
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
    float wavelength = 0.0f;
    float waveNumber = 0.0f;
    float halfWaveNumberSquared = 0.0f;
    float matrixScale = 0.0f;
    for (;;) {
        console.prompt(" Frequency (MHz): ");
        dialogue.answers.readList({frequency}, "Frequency (MHz):");
        if (frequency > 0.0f) {
            const WaveQuantities<float> q = waveQuantities(model.pi, frequency);
            wavelength = q.wavelength;
            waveNumber = q.waveNumber;
            halfWaveNumberSquared = q.halfWaveNumberSquared;
            matrixScale = q.matrixScale;
            if (waveQuantitiesFinite(q)) break;
            refuse(dialogue, "the frequency lies outside the range the program can compute");
        } else {
            refuse(dialogue, "the frequency must be above 0 MHz");
        }
        frequency = model.frequencyMhz;
    }
    model.frequencyMhz = frequency;

    // Report: the program control section.
    reportFrequency(report, model.frequencyMhz, wavelength);

    model.matrixScale = matrixScale;
    console.record(Fmt(" Wavelength = ").f(wavelength, 7, 3).t(" meters"));

    // Derived wave quantities.
    model.waveNumber = waveNumber;
    model.halfWaveNumberSquared = halfWaveNumberSquared;

    // Environment: asked until it is 1 or 2, silently, as the question says
    // which answers it takes; refused, with the reason, when the structure
    // does not fit it.
    int16_t environment = model.environment;
    for (;;) {
        console.prompt(" Environment (1-free space, 2-ground)? ");
        dialogue.answers.readList({environment}, "Environment (1-free space, 2-ground)?");
        if (environment != 1 && environment != 2) continue;
        const std::string fault = environmentFault(model, environment);
        if (fault.empty()) break;
        refuse(dialogue, fault);
        environment = model.environment;
    }
    model.environment = environment;
    reportEnvironment(report, model.environment);

    for (const CodedWarning& w : wavelengthWarnings(model, wavelength)) warn(dialogue, w.code, w.message);
}

}  // namespace zantrix
