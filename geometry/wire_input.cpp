#include "geometry/wire_input.h"

#include "geometry/segmentation.h"

namespace zantrix {

void readGeometry(ModelState& model, Dialogue& dialogue) {
    (void)dialogue;
    model.wireCount = 0;
    model.pulseCount = 0;
}

}  // namespace zantrix
