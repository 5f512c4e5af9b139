#include "setup/program_control.h"

#include <cmath>

#include "core/numeric.h"

namespace zantrix {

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
    for (;;) {
        console.prompt(" Frequency (MHz): ");
        dialogue.answers.readList({frequency}, "Frequency (MHz):");
        if (frequency > 0.0f) {
            const WaveQuantities<float> q = waveQuantities(model.pi, frequency);
            wavelength = q.wavelength;
            waveNumber = q.waveNumber;
            halfWaveNumberSquared = q.halfWaveNumberSquared;
            if (std::isfinite(wavelength) && std::isfinite(halfWaveNumberSquared) &&
                std::isfinite(q.matrixScale))
                break;
            refuse(dialogue, "the frequency lies outside the range the program can compute");
        } else {
            refuse(dialogue, "the frequency must be above 0 MHz");
        }
        frequency = model.frequencyMhz;
    }
    model.frequencyMhz = frequency;

    // Report: the program control section.
    report.record("");
    report.record("");
    report.record(Fmt().x(21).t("*** Program Control Data ***"));
    report.record("");
    report.record(Fmt(" Frequency   = ")
                      .f(model.frequencyMhz, 9, 4)
                      .t(" MHz;  Wavelength = ")
                      .f(wavelength, 8, 3)
                      .t(" meters"));

    model.matrixScale = waveQuantities(model.pi, model.frequencyMhz).matrixScale;
    console.record(Fmt(" Wavelength = ").f(wavelength, 7, 3).t(" meters"));

    // Derived wave quantities.
    model.waveNumber = waveNumber;
    model.halfWaveNumberSquared = halfWaveNumberSquared;

    // Environment: asked until it is 1 or 2, silently, as the question says
    // which answers it takes.
    int16_t environment = model.environment;
    for (;;) {
        console.prompt(" Environment (1-free space, 2-ground)? ");
        dialogue.answers.readList({environment}, "Environment (1-free space, 2-ground)?");
        if (environment == 1 || environment == 2) break;
    }
    model.environment = environment;
    report.record(Fmt(" Environment = ")
                      .i(model.environment, 2)
                      .t(" (1 = Free Space, 2 = Perfect       Ground)"));
}

}  // namespace zantrix
