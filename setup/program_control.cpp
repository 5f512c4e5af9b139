#include "setup/program_control.h"

#include "run/numeric.h"

namespace zantrix {

void runProgramControl(ModelState& model, Dialogue& dialogue) {
    Console& console = dialogue.console;
    Report& report = dialogue.report;

    // The stored matrix no longer matches what is about to be asked.
    model.matrixSolved = 0;

    console.record("");
    console.record(" Program control");

    // Frequency: a null answer keeps the last accepted one. A frequency of
    // zero or below has no wavelength, so it is refused and asked again.
    float frequency = model.frequencyMhz;
    for (;;) {
        console.prompt(" Frequency (MHz): ");
        dialogue.answers.readList({frequency}, "Frequency (MHz):");
        if (frequency > 0.0f) break;
        refuse(dialogue, "the frequency must be above 0 MHz");
        frequency = model.frequencyMhz;
    }
    model.frequencyMhz = frequency;

    const float wavelength = S(X(299.8f) / X(model.frequencyMhz));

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

    model.matrixScale = S(X(wavelength) * X(4.7778335f));
    console.record(Fmt(" Wavelength = ").f(wavelength, 7, 3).t(" meters"));

    // Derived wave quantities.
    model.waveNumber = S((X(model.pi) * X(2.0f)) / X(wavelength));
    model.halfWaveNumberSquared = S((X(model.waveNumber) * X(model.waveNumber)) / X(2.0f));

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
