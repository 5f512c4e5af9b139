#include "setup/loads.h"

#include <cmath>
#include <string>

#include "core/numeric.h"
#include "setup/pulse_lines.h"

namespace zantrix {

namespace {

constexpr PulseLineQuestions kLoadQuestions{" Number of loads? ",
                                            "Number of loads?",
                                            " Number of loads: ",
                                            "loads",
                                            "load",
                                            " Pulse #, resistance, reactance: ",
                                            "Pulse #, resistance, reactance:",
                                            &Capacities::loads};

}  // namespace

void echoLoadCount(Report& report, int16_t count) {
    echoPulseLineCount(report, kLoadQuestions, count);
}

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

    // Step 2: every load; its line is asked again until its pulse exists.
    // Resistance and reactance of the last accepted line answer a null value.
    for (int k = 1; k <= model.loadCount; ++k) {
        const PulseLine line =
            askPulseLine(model, dialogue, kQuestions,
                         PulseLine{model.loadPulse(k), dialogue.remembered.loadResistance,
                                   dialogue.remembered.loadReactance});
        const int16_t pulse = line.pulse;
        float resistance = line.first;
        float reactance = line.second;

        // The report shows the values as typed.
        echoLoad(dialogue.report, k, pulse, resistance, reactance);

        const LoadSpec held = takeLoad(model, k, LoadSpec{pulse, resistance, reactance});
        dialogue.remembered.loadResistance = held.resistance;
        dialogue.remembered.loadReactance = held.reactance;
    }

    if (preciseArithmetic(dialogue)) askWireConductivity(model, dialogue);
}

std::string loadCountFault(const ModelState& model, int count) {
    return pulseLineCountFault(model, kLoadQuestions, count);
}

LoadSpec takeLoad(ModelState& model, int k, const LoadSpec& load) {
    float resistance = load.resistance;
    float reactance = load.reactance;
    model.loadPulse(k) = load.pulse;
    // A ground pulse carries only half of its gap above the ground: over
    // ground the load is scaled by the environment number. The scaled
    // values replace the typed ones, also as the answer to a later null.
    // A real ground (3) has the same image: the gap's half scales by 2.
    if (isGroundPulse(model, load.pulse)) {
        const int scale = model.environment == 3 ? 2 : model.environment;
        resistance = S(X(scale) * X(resistance));
        reactance = S(X(scale) * X(reactance));
    }
    // The stored matrix is the impedance divided by j matrixScale.
    model.loadOhms(k) = Complex{resistance, reactance};
    model.loadValue(k) = loadInMatrixScale(model.loadOhms(k), model.matrixScale);
    return LoadSpec{load.pulse, resistance, reactance};
}

void askWireConductivity(ModelState& model, Dialogue& dialogue) {
    for (int w = 1; w <= model.wireCount; ++w) model.wireConductivity(w) = 0.0;
    for (;;) {
        dialogue.console.prompt(" Wire conductivity (S/m; empty: perfect conductor)? ");
        if (!dialogue.answers.nextAnswerMayBeNumber()) return;
        float conductivity = 0.0f;
        if (!dialogue.answers.readOptionalReal(
                conductivity, "Wire conductivity (S/m; empty: perfect conductor)?") ||
            conductivity == 0.0f)
            return;
        if (!(conductivity > 0.0f) || !std::isfinite(conductivity)) {
            refuse(dialogue,
                   "a conductivity is above 0 S/m (copper: 5.8E7, aluminium: 3.5E7), "
                   "or empty for a perfect conductor");
            continue;
        }
        for (int w = 1; w <= model.wireCount; ++w) model.wireConductivity(w) = conductivity;
        echoWireConductivity(dialogue.report, model);
        return;
    }
}

void echoWireConductivity(Report& report, const ModelState& model) {
    bool any = false, same = true;
    for (int w = 1; w <= model.wireCount; ++w) {
        any = any || model.wireConductivity(w) > 0.0;
        same = same && model.wireConductivity(w) == model.wireConductivity(1);
    }
    if (!any) return;
    if (same) {
        report.record(
            " Wire conductivity = " + formatShort(static_cast<float>(model.wireConductivity(1))) +
            " S/m on every wire");
        return;
    }
    for (int w = 1; w <= model.wireCount; ++w)
        if (model.wireConductivity(w) > 0.0)
            report.record(" Wire conductivity = " +
                          formatShort(static_cast<float>(model.wireConductivity(w))) +
                          " S/m on wire " + std::to_string(w));
}

}  // namespace zantrix
