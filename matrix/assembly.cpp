#include "matrix/assembly.h"

#include "matrix/potential_integral.h"

namespace zantrix {

void assembleMatrix(ModelState& model) {
    for (int m = 1; m <= model.pulseCount; ++m)
        for (int n = 1; n <= model.pulseCount; ++n) {
            model.impedanceMatrix.re(m, n) = 0.0f;
            model.impedanceMatrix.im(m, n) = 0.0f;
        }
}

}  // namespace zantrix
