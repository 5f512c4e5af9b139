#include "solution/linear_solver.h"

namespace zantrix {

void addLoads(ModelState& model) { (void)model; }

bool invertMatrix(ModelState& model) {
    (void)model;
    return true;
}

void computeCurrents(ModelState& model) {
    for (int n = 1; n <= model.pulseCount; ++n) model.pulseCurrent(n) = Complex{};
}

}  // namespace zantrix
