#include "setup/program_control.h"

namespace zantrix {

void runProgramControl(ModelState& model, Dialogue& dialogue) {
    (void)dialogue;
    model.matrixSolved = 0;
    model.environment = 1;
}

}  // namespace zantrix
