/*
 * Repeats the count question and the line question until a check returns an empty refusal text.
 * The checks do no input or output themselves, so they also work on values that were not typed in.
 * Only an accepted count is echoed to the report.
 */
#include "setup/pulse_lines.h"

#include <string>

namespace zantrix {

int16_t askPulseLineCount(const ModelState& model, Dialogue& dialogue,
                          const PulseLineQuestions& questions, int16_t last) {
    int16_t count = last;
    for (;;) {
        dialogue.console.prompt(questions.countPrompt);
        dialogue.answers.readList({count}, questions.countRequest);
        const std::string fault = pulseLineCountFault(model, questions, count);
        if (fault.empty()) break;
        refuse(dialogue, fault);
        // A null answer leaves count as it stands, so without this reset it would submit the
        // refused number again.
        count = last;
    }
    echoPulseLineCount(dialogue.report, questions, count);
    return count;
}

void echoPulseLineCount(Report& report, const PulseLineQuestions& questions, int16_t count) {
    report.record("");
    report.record(Fmt(questions.countEcho).i(count, 3));
}

PulseLine askPulseLine(const ModelState& model, Dialogue& dialogue,
                       const PulseLineQuestions& questions, const PulseLine& last) {
    for (;;) {
        // A fresh copy on each pass also drops the two reals typed beside a refused pulse.
        PulseLine line = last;
        dialogue.console.prompt(questions.linePrompt);
        dialogue.answers.readList({line.pulse, line.first, line.second}, questions.lineRequest);
        const std::string fault = pulseNumberFault(model, line.pulse);
        if (fault.empty()) return line;
        refuse(dialogue, fault);
    }
}

std::string pulseLineCountFault(const ModelState& model, const PulseLineQuestions& questions,
                                int count) {
    const int capacity = model.capacity.*questions.capacity;
    if (count < 0 || count > capacity)
        return "from 0 to " + std::to_string(capacity) + " " + questions.items;
    if (count > 0 && model.pulseCount < 1)
        return std::string("the structure has no pulses to ") + questions.verb;
    return "";
}

// With pulseCount 0 no number passes and askPulseLine would keep asking, so pulseLineCountFault
// must have accepted a count above 0 first.
std::string pulseNumberFault(const ModelState& model, int pulse) {
    if (pulse >= 1 && pulse <= model.pulseCount) return "";
    return "the pulse number must lie between 1 and " + std::to_string(model.pulseCount);
}

}  // namespace zantrix
