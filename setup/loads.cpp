#include "setup/loads.h"

#include <string>

#include "core/numeric.h"

namespace zantrix {

void readLoads(ModelState& model, Dialogue& dialogue) {
    Console& console = dialogue.console;

    // Step 1: the number of loads; a null answer keeps the last one.
    int16_t count = model.loadCount;
    for (;;) {
        console.prompt(" Number of loads? ");
        dialogue.answers.readList({count}, "Number of loads?");
        if (count > kMaxLoads) {
            refuse(dialogue, "at most " + std::to_string(kMaxLoads) + " loads");
        } else if (count > 0 && model.pulseCount < 1) {
            refuse(dialogue, "the structure has no pulses to load");
        } else {
            break;
        }
        count = model.loadCount;
    }
    model.loadCount = count;
    dialogue.report.record("");
    dialogue.report.record(Fmt(" Number of loads: ").i(model.loadCount, 3));

    // Step 2: every load; its line is asked again until its pulse exists.
    // Resistance and reactance of the last accepted line answer a null value.
    for (int k = 1; k <= model.loadCount; ++k) {
        int16_t pulse = model.loadPulse(k);
        float resistance = dialogue.remembered.loadResistance;
        float reactance = dialogue.remembered.loadReactance;
        for (;;) {
            console.prompt(" Pulse #, resistance, reactance: ");
            dialogue.answers.readList({pulse, resistance, reactance},
                                      "Pulse #, resistance, reactance:");
            if (pulse >= 1 && pulse <= model.pulseCount) break;
            refuse(dialogue,
                   "the pulse number must lie between 1 and " + std::to_string(model.pulseCount));
            pulse = model.loadPulse(k);
            resistance = dialogue.remembered.loadResistance;
            reactance = dialogue.remembered.loadReactance;
        }
        model.loadPulse(k) = pulse;

        // The report shows the values as typed.
        dialogue.report.record(Fmt(" Load No. = ")
                                   .i(k, 2)
                                   .t(" Pulse No. = ")
                                   .i(pulse, 3)
                                   .t(" Resistance = ")
                                   .f(resistance, 11, 4)
                                   .t(" Reactance = ")
                                   .f(reactance, 12, 4));

        // A ground pulse carries only half of its gap above the ground: over
        // ground the load is scaled by the environment number. The scaled
        // values replace the typed ones, also as the answer to a later null.
        if (isGroundPulse(model, pulse)) {
            resistance = S(X(int{model.environment}) * X(resistance));
            reactance = S(X(int{model.environment}) * X(reactance));
        }
        dialogue.remembered.loadResistance = resistance;
        dialogue.remembered.loadReactance = reactance;

        // The stored matrix is the impedance divided by j matrixScale.
        model.loadOhms(k) = Complex{resistance, reactance};
        model.loadValue(k) = loadInMatrixScale(model.loadOhms(k), model.matrixScale);
    }
}

}  // namespace zantrix
