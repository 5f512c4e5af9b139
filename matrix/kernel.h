#pragma once
// The reduced thin-wire kernel e^(-jkR)/R at one quadrature point of a
// straight source interval, R lengthened by the source wire's radius
// (R^2 = distance^2 + a^2), so that R never falls below a.

#include <cstdint>

#include "core/model_state.h"

namespace zantrix {

// What the potential integral prepares for the interval being integrated,
// and the running sum the kernel adds to. The wire data are copied in once
// per interval so that the kernel itself reads no table.
struct KernelContext {
    float ux = 0.0f, uy = 0.0f, uz = 1.0f;  // direction cosines of the source wire w
    float waveNumber = 0.0f;                // k, radians per metre
    float imageSign = 1.0f;                 // +1 direct pass, -1 image pass
    int16_t groundSign = 1;                 // gamma: sign of the half on a ground pulse, else 1
    float halfDirection = 2.0f;             // d: twice the sign of the half's wire number
    float ax = 0.0f, ay = 0.0f, az = 0.0f;  // offset A: observation minus (mirrored) interval start
    float baseDistance = 0.0f;              // Q0 = |A|^2 + a^2
    float sumRe = 0.0f;                     // running sum, set to 0 by the caller
    float sumIm = 0.0f;
};

// Fills the wire part of a context (direction cosines of `wire`, waveNumber);
// the caller sets the rest.
KernelContext kernelContextFor(const ModelState& model, int wire);

// Reads the context; adds cos(kR)/R to sumRe and subtracts sin(kR)/R from
// sumIm for the source point t metres (t >= 0) from the interval start.
// Changes nothing else.
void accumulateKernel(KernelContext& context, float t);

}  // namespace zantrix
