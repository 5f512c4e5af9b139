#include "setup/excitation.h"

namespace zantrix {

void askProblemKind(ModelState& model, Dialogue& dialogue) {
    model.problemKind = 'A';
    readVoltageSources(model, dialogue);
}

void readVoltageSources(ModelState& model, Dialogue& dialogue) {
    (void)dialogue;
    model.sourceCount = 0;
}

void buildPlaneWaveExcitation(ModelState& model, Dialogue& dialogue) {
    (void)dialogue;
    model.sourceCount = 0;
}

}  // namespace zantrix
