#include "setup/pulse_lines.h"

#include <string>

namespace zantrix {

int16_t askPulseLineCount(const ModelState& model, Dialogue& dialogue,
                          const PulseLineQuestions& questions, int16_t last) {
    int16_t count = last;
    const int capacity = model.capacity.*questions.capacity;
    for (;;) {
        dialogue.console.prompt(questions.countPrompt);
        dialogue.answers.readList({count}, questions.countRequest);
        if (count < 0 || count > capacity) {
            refuse(dialogue, "from 0 to " + std::to_string(capacity) + " " + questions.items);
        } else if (count > 0 && model.pulseCount < 1) {
            refuse(dialogue, std::string("the structure has no pulses to ") + questions.verb);
        } else {
            break;
        }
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
        PulseLine line = last;
        dialogue.console.prompt(questions.linePrompt);
        dialogue.answers.readList({line.pulse, line.first, line.second}, questions.lineRequest);
        if (line.pulse >= 1 && line.pulse <= model.pulseCount) return line;
        refuse(dialogue,
               "the pulse number must lie between 1 and " + std::to_string(model.pulseCount));
    }
}

}  // namespace zantrix
