#include "matrix/kernel.h"

#include <cmath>

#include "core/arithmetic.h"
#include "core/batch_sincos.h"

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

namespace {

// The distance R from the observation point to the source point t metres
// from the interval start, lengthened by the radius.
template <typename Real>
inline Real kernelDistance(const BasicKernelContext<Real>& c, Real t) {
    using W = Wide<Real>;
    // Source offset along the wire; its vertical part is mirrored in the image
    // pass and, on a ground pulse, keeps the wire's own direction.
    const Real px = S(W(c.ux) * W(t));
    const Real py = S(W(c.uy) * W(t));
    const Real pz = S(((W(t) * W(c.imageSign)) * W(c.uz)) * W(int{c.groundSign}));

    // Squared distance to the source point, lengthened by the radius.
    const Real pp = S((W(px) * W(px) + W(py) * W(py)) + W(pz) * W(pz));
    const Real r2 =
        S((W(c.baseDistance) - ((W(c.ax) * W(px) + W(c.ay) * W(py)) + W(c.az) * W(pz)) *
                                   W(c.halfDirection)) +
          W(pp));
    return sqrtOf(std::fabs(r2));
}

}  // namespace

template <typename Real>
void accumulateKernel(BasicKernelContext<Real>& c, Real t) {
    using W = Wide<Real>;
    const Real r = kernelDistance(c, t);
    const Real kr = S(W(c.waveNumber) * W(r));

    // Sum e^(-jkR)/R. The reduced kernel is the whole kernel here: the
    // exact-kernel refinement for close observation points is switched by a
    // near term that is always zero, so neither is carried.
    Real sinKr, cosKr;
    sinCosOf(kr, sinKr, cosKr);
    c.sumRe = S(W(cosKr) / W(r) + W(c.sumRe));
    c.sumIm = S(W(c.sumIm) - W(sinKr) / W(r));
}

void accumulateSmoothKernel(BasicKernelContext<double>& c, double t) {
    const double r = kernelDistance(c, t);
    // From the half angle, both without cancellation: cos(kR) - 1 =
    // -2 sin^2(kR/2) and sin(kR) = 2 sin(kR/2) cos(kR/2).
    double sinHalf, cosHalf;
    sinCosOf(0.5 * (c.waveNumber * r), sinHalf, cosHalf);
    c.sumRe -= 2.0 * sinHalf * sinHalf / r;
    c.sumIm -= 2.0 * sinHalf * cosHalf / r;
}

void kernelTerms(const BasicKernelContext<double>& c, const double* t, int count, double* cosine,
                 double* sine) {
    double r[kMaxKernelNodes] = {}, kr[kMaxKernelNodes] = {};
    for (int i = 0; i < count; ++i) {
        r[i] = kernelDistance(c, t[i]);
        kr[i] = c.waveNumber * r[i];
    }
    sinCosBatch(kr, sine, cosine, count);
    for (int i = 0; i < count; ++i) {
        cosine[i] = cosine[i] / r[i];
        sine[i] = sine[i] / r[i];
    }
}

void smoothKernelTerms(const BasicKernelContext<double>& c, const double* t, int count,
                       double* cosine, double* sine) {
    double r[kMaxKernelNodes] = {}, half[kMaxKernelNodes] = {}, sinHalf[kMaxKernelNodes],
        cosHalf[kMaxKernelNodes];
    for (int i = 0; i < count; ++i) {
        r[i] = kernelDistance(c, t[i]);
        half[i] = 0.5 * (c.waveNumber * r[i]);
    }
    sinCosBatch(half, sinHalf, cosHalf, count);
    // As accumulateSmoothKernel forms them.
    for (int i = 0; i < count; ++i) {
        cosine[i] = 2.0 * sinHalf[i] * sinHalf[i] / r[i];
        sine[i] = 2.0 * sinHalf[i] * cosHalf[i] / r[i];
    }
}

template BasicKernelContext<float> kernelContextFor(const BasicModelState<float>&, int);
template BasicKernelContext<double> kernelContextFor(const BasicModelState<double>&, int);
template void accumulateKernel(BasicKernelContext<float>&, float);
template void accumulateKernel(BasicKernelContext<double>&, double);

}  // namespace zantrix
