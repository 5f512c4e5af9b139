#include "matrix/kernel.h"

#include <cmath>

#include "core/arithmetic.h"

namespace zantrix {

template <typename Real>
BasicKernelContext<Real> kernelContextFor(const BasicModelState<Real>& model, int wire) {
    BasicKernelContext<Real> context;
    context.ux = model.wireDirX(wire);
    context.uy = model.wireDirY(wire);
    context.uz = model.wireDirZ(wire);
    context.waveNumber = model.waveNumber;
    return context;
}

template <typename Real>
void accumulateKernel(BasicKernelContext<Real>& c, Real t) {
    using X = Wide<Real>;
    // Source offset along the wire; its vertical part is mirrored in the image
    // pass and, on a ground pulse, keeps the wire's own direction.
    const Real px = S(X(c.ux) * X(t));
    const Real py = S(X(c.uy) * X(t));
    const Real pz = S(((X(t) * X(c.imageSign)) * X(c.uz)) * X(int{c.groundSign}));

    // Squared distance to the source point, lengthened by the radius.
    const Real pp = S((X(px) * X(px) + X(py) * X(py)) + X(pz) * X(pz));
    const Real r2 =
        S((X(c.baseDistance) - ((X(c.ax) * X(px) + X(c.ay) * X(py)) + X(c.az) * X(pz)) *
                                   X(c.halfDirection)) +
          X(pp));
    const Real r = sqrtOf(std::fabs(r2));
    const Real kr = S(X(c.waveNumber) * X(r));

    // Sum e^(-jkR)/R. The reduced kernel is the whole kernel here: the
    // exact-kernel refinement for close observation points is switched by a
    // near term that is always zero, so neither is carried.
    Real sinKr, cosKr;
    sinCosOf(kr, sinKr, cosKr);
    c.sumRe = S(X(cosKr) / X(r) + X(c.sumRe));
    c.sumIm = S(X(c.sumIm) - X(sinKr) / X(r));
}

template BasicKernelContext<float> kernelContextFor(const BasicModelState<float>&, int);
template BasicKernelContext<double> kernelContextFor(const BasicModelState<double>&, int);
template void accumulateKernel(BasicKernelContext<float>&, float);
template void accumulateKernel(BasicKernelContext<double>&, double);

}  // namespace zantrix
