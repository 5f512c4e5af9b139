#include "setup/loads.h"

#include <string>

#include "core/numeric.h"
#include "setup/pulse_lines.h"

namespace zantrix {

namespace {

constexpr PulseLineQuestions kLoadQuestions{
    " Number of loads? ", "Number of loads?", " Number of loads: ", "loads", "load",
    " Pulse #, resistance, reactance: ", "Pulse #, resistance, reactance:", &Capacities::loads};

}  // namespace

void echoLoadCount(Report& report, int16_t count) { echoPulseLineCount(report, kLoadQuestions, count); }

void echoLoad(Report& report, int load, int16_t pulse, float resistance, float reactance) {
    report.record(Fmt(" Load No. = ")
                      .i(load, 2)
                      .t(" Pulse No. = ")
                      .i(pulse, 3)
                      .t(" Resistance = ")
                      .f(resistance, 11, 4)
                      .t(" Reactance = ")
                      .f(reactance, 12, 4));
}

void readLoads(ModelState& model, Dialogue& dialogue) {
    const PulseLineQuestions& kQuestions = kLoadQuestions;

    // Step 1: the number of loads; a null answer keeps the last one.
    model.loadCount = askPulseLineCount(model, dialogue, kQuestions, model.loadCount);
    model.growLoadTables(model.loadCount);
    if (dialogue.typed != nullptr) dialogue.typed->loads.clear();

    // Step 2: every load; its line is asked again until its pulse exists.
    // Resistance and reactance of the last accepted line answer a null value.
    for (int k = 1; k <= model.loadCount; ++k) {
        const PulseLine line = askPulseLine(
            model, dialogue, kQuestions,
            PulseLine{model.loadPulse(k), dialogue.remembered.loadResistance,
                      dialogue.remembered.loadReactance});
        const int16_t pulse = line.pulse;
        float resistance = line.first;
        float reactance = line.second;
        model.loadPulse(k) = pulse;
        if (dialogue.typed != nullptr)
            dialogue.typed->loads.push_back(LoadSpec{pulse, resistance, reactance});

        // The report shows the values as typed.
        echoLoad(dialogue.report, k, pulse, resistance, reactance);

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
