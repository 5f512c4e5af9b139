#include "farfield/output_options.h"

namespace zantrix {

void askOutputOptions(ModelState& model, Dialogue& dialogue) {
    (void)dialogue;
    model.currentPrintoutAnswer = 'N';
    if (model.matrixSolved == 1) return;
    model.patternAnswer = 'N';
}

void askPatternRanges(ModelState& model, Dialogue& dialogue) {
    (void)dialogue;
    model.zenithCount = 1;
    model.azimuthCount = 1;
}

}  // namespace zantrix
