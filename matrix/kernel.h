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
template <typename Real>
struct BasicKernelContext {
    Real ux = Real(0), uy = Real(0), uz = Real(1);  // direction cosines of the source wire w
    Real waveNumber = Real(0);                      // k, radians per metre
    Real imageSign = Real(1);                       // +1 direct pass, -1 image pass
    int16_t groundSign = 1;        // gamma: sign of the half on a ground pulse, else 1
    Real halfDirection = Real(2);  // d: twice the sign of the half's wire number
    Real ax = Real(0), ay = Real(0), az = Real(0);  // offset A: observation minus (mirrored) start
    Real baseDistance = Real(0);                    // Q0 = |A|^2 + a^2
    Real sumRe = Real(0);                           // running sum, set to 0 by the caller
    Real sumIm = Real(0);
};
using KernelContext = BasicKernelContext<float>;

// Fills the wire part of a context (direction cosines of `wire`, waveNumber);
// the caller sets the rest. Inline, so that a plan's context is built where
// the plan is kept.
template <typename Real>
inline BasicKernelContext<Real> kernelContextFor(const BasicModelState<Real>& model, int wire) {
    BasicKernelContext<Real> context;
    context.ux = model.wireDirX(wire);
    context.uy = model.wireDirY(wire);
    context.uz = model.wireDirZ(wire);
    context.waveNumber = model.waveNumber;
    return context;
}

// Reads the context; adds cos(kR)/R to sumRe and subtracts sin(kR)/R from
// sumIm for the source point t metres (t >= 0) from the interval start.
// Changes nothing else.
template <typename Real>
void accumulateKernel(BasicKernelContext<Real>& context, Real t);

// The same with the static part 1/R left out (the precise arithmetic's
// 8-point rule, whose static part is integrated exactly): adds
// (cos(kR) - 1)/R, taken as -2 sin^2(kR/2)/R without the cancellation, to
// sumRe and subtracts sin(kR)/R from sumIm. R is the distance
// accumulateKernel takes.
void accumulateSmoothKernel(BasicKernelContext<double>& context, double t);

// The precise arithmetic's kernel at the nodes of one interval together:
// for each node x = nodes[j] of the rule (j < pairs <= kMaxKernelPairs) the
// far point t = (x + 1/2) L and the near point (1/2 - x) L, stored at 2j and
// 2j + 1. Without the static part (smooth, as accumulateSmoothKernel)
// cosine[] receives 2 sin^2(kR/2)/R, the amount subtracted from the real
// part, and sine[] 2 sin(kR/2) cos(kR/2)/R; with it (as accumulateKernel)
// cos(kR)/R and sin(kR)/R. The context is only read. The sines and cosines
// are those of core/batch_sincos.h, four points a vector when the processor
// has AVX2, with the same bits either way.
constexpr int kMaxKernelPairs = 8;
void kernelTerms(const BasicKernelContext<double>& context, const double* nodes, int pairs,
                 double length, bool smooth, double* cosine, double* sine);
// The same with the path chosen: the vector path (only when the processor
// has AVX2) or the scalar one.
void kernelTerms(const BasicKernelContext<double>& context, const double* nodes, int pairs,
                 double length, bool smooth, double* cosine, double* sine, bool vector);

// Two intervals of one node pair each (the 2-point rule, static part
// included) together: kernelTerms of `first` into cosine[0..1] and sine[0..1],
// of `second` into cosine[2..3] and sine[2..3], the same bits.
void kernelTermsTwo(const BasicKernelContext<double>& first, double firstNode, double firstLength,
                    const BasicKernelContext<double>& second, double secondNode,
                    double secondLength, double* cosine, double* sine);
void kernelTermsTwo(const BasicKernelContext<double>& first, double firstNode, double firstLength,
                    const BasicKernelContext<double>& second, double secondNode,
                    double secondLength, double* cosine, double* sine, bool vector);

// Many intervals of one node pair each (the 2-point rule, static part
// included) that share every part of their context but the offset A and
// the base distance Q0: kernelTerms of `shared` with ax[i], ay[i], az[i]
// and baseDistance[i] in place of its own, with `node` and `length`, into
// cosine[2i..2i+1] and sine[2i..2i+1] for i < count, the same bits. The
// source points, which follow from the shared part alone, are formed once;
// two intervals a vector, two vectors at a time.
void kernelTermsOfOffsets(const BasicKernelContext<double>& shared, const double* ax,
                          const double* ay, const double* az, const double* baseDistance, int count,
                          double node, double length, double* cosine, double* sine);
void kernelTermsOfOffsets(const BasicKernelContext<double>& shared, const double* ax,
                          const double* ay, const double* az, const double* baseDistance, int count,
                          double node, double length, double* cosine, double* sine, bool vector);

}  // namespace zantrix
