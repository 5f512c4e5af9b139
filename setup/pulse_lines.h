#pragma once
// The dialogue shared by the voltage sources and the loads: a count, then one
// line per item naming a pulse and two reals.

#include <cstdint>
#include <string>

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// The words of one such dialogue.
struct PulseLineQuestions {
    const char* countPrompt;  // the count's prompt and request
    const char* countRequest;
    const char* countEcho;   // the count's line in OUTPUT, before the number
    const char* items;       // "excitations", in the capacity refusal
    const char* verb;        // "excite", in the refusal on a structure without pulses
    const char* linePrompt;  // one line's prompt and request
    const char* lineRequest;
    int Capacities::*capacity;  // the model's capacity for the items
};

struct PulseLine {
    int16_t pulse = 0;
    float first = 0.0f;
    float second = 0.0f;
};

// The count, starting from `last` (a null answer keeps it). Refused on the
// console and asked again, with nothing written to OUTPUT: a count below 0
// or above the capacity, and a count above 0 on a structure without pulses.
// A count of 0 means none. Writes a blank record and the count line to OUTPUT.
int16_t askPulseLineCount(const ModelState& model, Dialogue& dialogue,
                          const PulseLineQuestions& questions, int16_t last);

// The count's records in OUTPUT: a blank record and the count line.
void echoPulseLineCount(Report& report, const PulseLineQuestions& questions, int16_t count);

// One line, starting from `last` (each null value keeps its part). Refused and
// asked again from `last` while the pulse lies outside 1..pulseCount. Writes
// nothing to OUTPUT.
PulseLine askPulseLine(const ModelState& model, Dialogue& dialogue,
                       const PulseLineQuestions& questions, const PulseLine& last);

// The refusals of those questions, empty when the answer is taken: a count
// outside 0 to the capacity, or above 0 on a structure without pulses; a
// pulse outside 1 to pulseCount.
std::string pulseLineCountFault(const ModelState& model, const PulseLineQuestions& questions,
                                int count);
std::string pulseNumberFault(const ModelState& model, int pulse);

}  // namespace zantrix
