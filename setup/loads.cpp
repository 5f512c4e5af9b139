#include "setup/loads.h"

namespace zantrix {

void readLoads(ModelState& model, Dialogue& dialogue) {
    (void)dialogue;
    model.loadCount = 0;
}

}  // namespace zantrix
