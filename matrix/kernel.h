#pragma once
// The reduced thin-wire kernel e^(-jkR)/R at one quadrature point of a
// straight source interval, R lengthened by the source wire's radius.

#include <cstdint>

#include "run/model_state.h"

namespace zantrix {

// What the potential integral prepares for the interval being integrated,
// and the running sum the kernel adds to.
struct KernelContext {
    int16_t wire = 1;         // source wire w
    float imageSign = 1.0f;   // +1 direct pass, -1 image pass
    int16_t groundSign = 1;   // gamma: sign of the half on a ground pulse, else 1
    float halfDirection = 2.0f;  // d: twice the sign of the half's wire number
    float ax = 0.0f, ay = 0.0f, az = 0.0f;  // offset A: observation minus interval start
    float baseDistance = 0.0f;              // Q0 = |A|^2 + a^2
    float sumRe = 0.0f;
    float sumIm = 0.0f;
};

// Adds cos(kR)/R to sumRe and subtracts sin(kR)/R from sumIm for the source
// point t metres from the interval start.
void accumulateKernel(const ModelState& model, KernelContext& context, float t);

}  // namespace zantrix
