#include "matrix/kernel.h"

namespace zantrix {

void accumulateKernel(const ModelState& model, KernelContext& context, float t) {
    (void)model, (void)context, (void)t;
}

}  // namespace zantrix
