#include "farfield/output_options.h"

namespace zantrix {

namespace {

// One angle range: its prompt, one list-directed read, the count raised to 1.
void askRange(Dialogue& dialogue, const char* promptRecord, const char* request, float& start,
              float& step, int16_t& count) {
    dialogue.console.prompt(promptRecord);
    dialogue.answers.readList({start, step, count}, request);
    if (count < 1) count = 1;
}

}  // namespace

void askOutputOptions(ModelState& model, Dialogue& dialogue) {
    // Current table.
    dialogue.console.prompt(" Current printout (Y/N)? ");
    model.currentPrintoutAnswer = askYesNo(dialogue, "Current printout (Y/N)?", 'N');

    // A pass on the stored inverse keeps the earlier pattern answer and ranges.
    if (model.matrixSolved == 1) return;

    // Pattern wanted?
    dialogue.console.prompt(" Radiation pattern (Y/N)? ");
    model.patternAnswer = askYesNo(dialogue, "Radiation pattern (Y/N)?", 'N');
    if (model.patternAnswer == 'N') return;

    askPatternRanges(model, dialogue);
}

void askPatternRanges(ModelState& model, Dialogue& dialogue) {
    askRange(dialogue, " Zenith angle:  initial, increment, number: ",
             "Zenith angle:  initial, increment, number:", model.zenithStart, model.zenithStep,
             model.zenithCount);
    askRange(dialogue, " Azimuth angle: initial, increment, number: ",
             "Azimuth angle: initial, increment, number:", model.azimuthStart, model.azimuthStep,
             model.azimuthCount);
}

}  // namespace zantrix
