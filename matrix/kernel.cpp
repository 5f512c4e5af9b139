#include "matrix/kernel.h"

#include <cmath>

#include "core/numeric.h"

namespace zantrix {

KernelContext kernelContextFor(const ModelState& model, int wire) {
    KernelContext context;
    context.ux = model.wireDirX(wire);
    context.uy = model.wireDirY(wire);
    context.uz = model.wireDirZ(wire);
    context.waveNumber = model.waveNumber;
    return context;
}

void accumulateKernel(KernelContext& c, float t) {
    // Source offset along the wire; its vertical part is mirrored in the image
    // pass and, on a ground pulse, keeps the wire's own direction.
    const float px = S(X(c.ux) * X(t));
    const float py = S(X(c.uy) * X(t));
    const float pz = S(((X(t) * X(c.imageSign)) * X(c.uz)) * X(int{c.groundSign}));

    // Squared distance to the source point, lengthened by the radius.
    const float pp = S((X(px) * X(px) + X(py) * X(py)) + X(pz) * X(pz));
    const float r2 =
        S((X(c.baseDistance) - ((X(c.ax) * X(px) + X(c.ay) * X(py)) + X(c.az) * X(pz)) *
                                   X(c.halfDirection)) +
          X(pp));
    const float r = sqrtF(std::fabs(r2));
    const float kr = S(X(c.waveNumber) * X(r));

    // Sum e^(-jkR)/R. The reduced kernel is the whole kernel here: the
    // exact-kernel refinement for close observation points is switched by a
    // near term that is always zero, so neither is carried.
    float sinKr, cosKr;
    sinCosF(kr, sinKr, cosKr);
    c.sumRe = S(X(cosKr) / X(r) + X(c.sumRe));
    c.sumIm = S(X(c.sumIm) - X(sinKr) / X(r));
}

}  // namespace zantrix
