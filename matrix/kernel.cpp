#include "matrix/kernel.h"

#include <cmath>

#include "core/arithmetic.h"
#include "core/batch_sincos.h"

// The AVX2 lanes pass 256-bit vectors between always-inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrix {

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
    const Real r2 = S((W(c.baseDistance) - ((W(c.ax) * W(px) + W(c.ay) * W(py)) + W(c.az) * W(pz)) *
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

namespace {

using batch_sincos::V;

// One source point of kernelTerms, as every lane computes it.
void termsOne(const BasicKernelContext<double>& c, double t, bool smooth, double& cosine,
              double& sine) {
    const double r = kernelDistance(c, t);
    const double angle = smooth ? 0.5 * (c.waveNumber * r) : c.waveNumber * r;
    double s, co;
    if (batch_sincos::inFastRange(angle)) {
        batch_sincos::sinCosOne(angle, s, co);
    } else {
        ::sincos(angle, &s, &co);
    }
    // One division for both terms: their quotients by R as products with
    // 1/R (within an ulp of the quotients).
    const double inverse = 1.0 / r;
    if (smooth) {
        const double twice = 2.0 * s;
        cosine = (twice * s) * inverse;
        sine = (twice * co) * inverse;
    } else {
        cosine = co * inverse;
        sine = s * inverse;
    }
}

// The context of each of four lanes: lanes 0 and 1 from `first`, 2 and 3
// from `second`.
struct Lanes {
    V ux, uy, uz, waveNumber, imageSign, groundSign, halfDirection, ax, ay, az, baseDistance;
};

__attribute__((target("avx2"), always_inline)) inline V pairOf(double first, double second) {
    return _mm256_set_pd(second, second, first, first);
}

__attribute__((target("avx2"), always_inline)) inline Lanes lanesOf(
    const BasicKernelContext<double>& first, const BasicKernelContext<double>& second) {
    return {pairOf(first.ux, second.ux),
            pairOf(first.uy, second.uy),
            pairOf(first.uz, second.uz),
            pairOf(first.waveNumber, second.waveNumber),
            pairOf(first.imageSign, second.imageSign),
            pairOf(static_cast<double>(first.groundSign), static_cast<double>(second.groundSign)),
            pairOf(first.halfDirection, second.halfDirection),
            pairOf(first.ax, second.ax),
            pairOf(first.ay, second.ay),
            pairOf(first.az, second.az),
            pairOf(first.baseDistance, second.baseDistance)};
}

// The operations of termsOne on four lanes; returns the angles, whose lanes
// outside the fast range the caller redoes by termsOne.
__attribute__((target("avx2"), always_inline)) inline V termsLanes(const Lanes& c, V t, bool smooth,
                                                                   V& cosine, V& sine) {
    using namespace batch_sincos;
    const V px = mul(c.ux, t);
    const V py = mul(c.uy, t);
    const V pz = mul(mul(mul(t, c.imageSign), c.uz), c.groundSign);
    const V pp = add(add(mul(px, px), mul(py, py)), mul(pz, pz));
    const V along = add(add(mul(c.ax, px), mul(c.ay, py)), mul(c.az, pz));
    const V r2 = add(sub(c.baseDistance, mul(along, c.halfDirection)), pp);
    const V r = _mm256_sqrt_pd(_mm256_andnot_pd(set(-0.0), r2));
    const V kr = mul(c.waveNumber, r);
    const V angle = smooth ? mul(set(0.5), kr) : kr;
    V s, co;
    sinCosLanes(angle, s, co);
    const V inverse = _mm256_div_pd(set(1.0), r);
    if (smooth) {
        const V twice = mul(set(2.0), s);
        cosine = mul(mul(twice, s), inverse);
        sine = mul(mul(twice, co), inverse);
    } else {
        cosine = mul(co, inverse);
        sine = mul(s, inverse);
    }
    return angle;
}

// t = (node + 1/2) L in lanes 0 and 2 (the far points), (1/2 - node) L in
// lanes 1 and 3, the first node and length in lanes 0 and 1.
__attribute__((target("avx2"), always_inline)) inline V pointsOf(double firstNode,
                                                                 double secondNode,
                                                                 double firstLength,
                                                                 double secondLength) {
    using namespace batch_sincos;
    const V half = set(0.5);
    const V node = pairOf(firstNode, secondNode);
    return mul(_mm256_blend_pd(add(node, half), sub(half, node), 0b1010),
               pairOf(firstLength, secondLength));
}

// Four source points (two node pairs) a vector; an odd last pair fills its
// vector by repeating itself.
__attribute__((target("avx2"))) void termsAvx2(const BasicKernelContext<double>& c,
                                               const double* nodes, int pairs, double length,
                                               bool smooth, double* cosine, double* sine) {
    const Lanes lanes = lanesOf(c, c);
    for (int j = 0; j < pairs; j += 2) {
        const bool whole = j + 1 < pairs;
        const double next = whole ? nodes[j + 1] : nodes[j];
        const V t = pointsOf(nodes[j], next, length, length);
        V re, im;
        const V angle = termsLanes(lanes, t, smooth, re, im);
        const int i = 2 * j;
        if (whole) {
            _mm256_storeu_pd(cosine + i, re);
            _mm256_storeu_pd(sine + i, im);
        } else {
            _mm_storeu_pd(cosine + i, _mm256_castpd256_pd128(re));
            _mm_storeu_pd(sine + i, _mm256_castpd256_pd128(im));
        }
        unsigned slow = batch_sincos::lanesOutsideFastRange(angle) & (whole ? 0xFu : 0x3u);
        if (slow != 0) {
            double ts[4];
            _mm256_storeu_pd(ts, t);
            for (int lane = 0; lane < 4; ++lane, slow >>= 1) {
                if (slow & 1u) termsOne(c, ts[lane], smooth, cosine[i + lane], sine[i + lane]);
            }
        }
    }
}

// One node pair of each of two intervals in one vector.
__attribute__((target("avx2"))) void termsTwoAvx2(const BasicKernelContext<double>& first,
                                                  double firstNode, double firstLength,
                                                  const BasicKernelContext<double>& second,
                                                  double secondNode, double secondLength,
                                                  double* cosine, double* sine) {
    const V t = pointsOf(firstNode, secondNode, firstLength, secondLength);
    V re, im;
    const V angle = termsLanes(lanesOf(first, second), t, false, re, im);
    _mm256_storeu_pd(cosine, re);
    _mm256_storeu_pd(sine, im);
    unsigned slow = batch_sincos::lanesOutsideFastRange(angle);
    if (slow != 0) {
        double ts[4];
        _mm256_storeu_pd(ts, t);
        for (int lane = 0; lane < 4; ++lane, slow >>= 1) {
            if (slow & 1u) {
                termsOne(lane < 2 ? first : second, ts[lane], false, cosine[lane], sine[lane]);
            }
        }
    }
}

// The shared context with one interval's offset and base distance.
BasicKernelContext<double> withOffset(const BasicKernelContext<double>& shared, double ax,
                                      double ay, double az, double baseDistance) {
    BasicKernelContext<double> c = shared;
    c.ax = ax;
    c.ay = ay;
    c.az = az;
    c.baseDistance = baseDistance;
    return c;
}

// Two intervals' values of one field in the lanes of termsLanes: the first
// in lanes 0 and 1, the second in lanes 2 and 3.
__attribute__((target("avx2"), always_inline)) inline V pairAt(const double* values) {
    return _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(values)), 0b01010000);
}

__attribute__((target("avx2"), always_inline)) inline V termsOfOffsetPair(
    const Lanes& shared, V t, const double* ax, const double* ay, const double* az,
    const double* baseDistance, int i, V& cosine, V& sine) {
    Lanes c = shared;
    c.ax = pairAt(ax + i);
    c.ay = pairAt(ay + i);
    c.az = pairAt(az + i);
    c.baseDistance = pairAt(baseDistance + i);
    return termsLanes(c, t, false, cosine, sine);
}

// The lanes of one vector (intervals i and i + 1) whose angles lie outside
// the fast range, redone by termsOne; `lanes` of them are kept.
void redoSlowLanes(const BasicKernelContext<double>& shared, const double* ax, const double* ay,
                   const double* az, const double* baseDistance, int i, int second,
                   const double* ts, unsigned slow, double* cosine, double* sine) {
    for (int lane = 0; lane < 4; ++lane, slow >>= 1) {
        if (!(slow & 1u)) continue;
        const int j = lane < 2 ? i : second;
        termsOne(withOffset(shared, ax[j], ay[j], az[j], baseDistance[j]), ts[lane], false,
                 cosine[lane], sine[lane]);
    }
}

__attribute__((target("avx2"))) void termsOfOffsetsAvx2(const BasicKernelContext<double>& shared,
                                                        const double* ax, const double* ay,
                                                        const double* az,
                                                        const double* baseDistance, int count,
                                                        double node, double length, double* cosine,
                                                        double* sine) {
    const Lanes lanes = lanesOf(shared, shared);
    const V t = pointsOf(node, node, length, length);
    double ts[4];
    _mm256_storeu_pd(ts, t);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        V re0, im0, re1, im1;
        const V angle0 = termsOfOffsetPair(lanes, t, ax, ay, az, baseDistance, i, re0, im0);
        const V angle1 = termsOfOffsetPair(lanes, t, ax, ay, az, baseDistance, i + 2, re1, im1);
        _mm256_storeu_pd(cosine + 2 * i, re0);
        _mm256_storeu_pd(sine + 2 * i, im0);
        _mm256_storeu_pd(cosine + 2 * i + 4, re1);
        _mm256_storeu_pd(sine + 2 * i + 4, im1);
        const unsigned slow0 = batch_sincos::lanesOutsideFastRange(angle0);
        const unsigned slow1 = batch_sincos::lanesOutsideFastRange(angle1);
        if ((slow0 | slow1) != 0) {
            redoSlowLanes(shared, ax, ay, az, baseDistance, i, i + 1, ts, slow0, cosine + 2 * i,
                          sine + 2 * i);
            redoSlowLanes(shared, ax, ay, az, baseDistance, i + 2, i + 3, ts, slow1,
                          cosine + 2 * i + 4, sine + 2 * i + 4);
        }
    }
    for (; i < count; i += 2) {
        // One or two intervals left: an odd last one fills its vector by
        // repeating itself, and only its own lanes are kept.
        const int second = i + 1 < count ? i + 1 : i;
        const double pairX[2] = {ax[i], ax[second]}, pairY[2] = {ay[i], ay[second]};
        const double pairZ[2] = {az[i], az[second]};
        const double pairBase[2] = {baseDistance[i], baseDistance[second]};
        V re, im;
        const V angle = termsOfOffsetPair(lanes, t, pairX, pairY, pairZ, pairBase, 0, re, im);
        double c[4], s[4];
        _mm256_storeu_pd(c, re);
        _mm256_storeu_pd(s, im);
        const unsigned slow = batch_sincos::lanesOutsideFastRange(angle);
        if (slow != 0) redoSlowLanes(shared, ax, ay, az, baseDistance, i, second, ts, slow, c, s);
        const int kept = second == i ? 2 : 4;
        for (int lane = 0; lane < kept; ++lane) {
            cosine[2 * i + lane] = c[lane];
            sine[2 * i + lane] = s[lane];
        }
    }
}

}  // namespace

void kernelTermsOfOffsets(const BasicKernelContext<double>& shared, const double* ax,
                          const double* ay, const double* az, const double* baseDistance, int count,
                          double node, double length, double* cosine, double* sine, bool vector) {
    if (vector) {
        termsOfOffsetsAvx2(shared, ax, ay, az, baseDistance, count, node, length, cosine, sine);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const BasicKernelContext<double> c =
            withOffset(shared, ax[i], ay[i], az[i], baseDistance[i]);
        termsOne(c, (node + 0.5) * length, false, cosine[2 * i], sine[2 * i]);
        termsOne(c, (0.5 - node) * length, false, cosine[2 * i + 1], sine[2 * i + 1]);
    }
}

void kernelTermsOfOffsets(const BasicKernelContext<double>& shared, const double* ax,
                          const double* ay, const double* az, const double* baseDistance, int count,
                          double node, double length, double* cosine, double* sine) {
    kernelTermsOfOffsets(shared, ax, ay, az, baseDistance, count, node, length, cosine, sine,
                         batch_sincos::hasAvx2());
}

void kernelTerms(const BasicKernelContext<double>& c, const double* nodes, int pairs, double length,
                 bool smooth, double* cosine, double* sine, bool vector) {
    if (vector) {
        termsAvx2(c, nodes, pairs, length, smooth, cosine, sine);
        return;
    }
    for (int j = 0; j < pairs; ++j) {
        termsOne(c, (nodes[j] + 0.5) * length, smooth, cosine[2 * j], sine[2 * j]);
        termsOne(c, (0.5 - nodes[j]) * length, smooth, cosine[2 * j + 1], sine[2 * j + 1]);
    }
}

void kernelTerms(const BasicKernelContext<double>& c, const double* nodes, int pairs, double length,
                 bool smooth, double* cosine, double* sine) {
    kernelTerms(c, nodes, pairs, length, smooth, cosine, sine, batch_sincos::hasAvx2());
}

void kernelTermsTwo(const BasicKernelContext<double>& first, double firstNode, double firstLength,
                    const BasicKernelContext<double>& second, double secondNode,
                    double secondLength, double* cosine, double* sine, bool vector) {
    if (vector) {
        termsTwoAvx2(first, firstNode, firstLength, second, secondNode, secondLength, cosine, sine);
        return;
    }
    termsOne(first, (firstNode + 0.5) * firstLength, false, cosine[0], sine[0]);
    termsOne(first, (0.5 - firstNode) * firstLength, false, cosine[1], sine[1]);
    termsOne(second, (secondNode + 0.5) * secondLength, false, cosine[2], sine[2]);
    termsOne(second, (0.5 - secondNode) * secondLength, false, cosine[3], sine[3]);
}

void kernelTermsTwo(const BasicKernelContext<double>& first, double firstNode, double firstLength,
                    const BasicKernelContext<double>& second, double secondNode,
                    double secondLength, double* cosine, double* sine) {
    kernelTermsTwo(first, firstNode, firstLength, second, secondNode, secondLength, cosine, sine,
                   batch_sincos::hasAvx2());
}

template void accumulateKernel(BasicKernelContext<float>&, float);
template void accumulateKernel(BasicKernelContext<double>&, double);

}  // namespace zantrix
