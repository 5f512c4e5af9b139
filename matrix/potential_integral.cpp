#include "matrix/potential_integral.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <type_traits>

#include "core/arithmetic.h"
#include "core/batch_sincos.h"

namespace zantrix {

namespace {

template <typename Real>
int truncPosition(Real position) {
    // The cast cuts toward zero, so 7.5 gives point 7 and 7 stays 7.
    return static_cast<int>(position);
}

template <typename Real>
Real fracPosition(Real position) {
    using W = Wide<Real>;
    // Gives 0 for a table point and 0.5 for a midpoint; callers compare with exact zero, which
    // works because halves are represented exactly.
    return S(W(position) - W(int{truncPosition(position)}));
}

// The largest magnitude of the coordinates given (zero for none), a NaN
// passed over.
template <typename Real>
Real largestMagnitudeOf(std::initializer_list<Real> coordinates) {
    Real largest = Real(0);
    for (Real c : coordinates) {
        const Real magnitude = std::fabs(c);
        if (magnitude > largest) largest = magnitude;  // a NaN is passed over
    }
    return largest;
}

// The exponent e with 2^e above a largest magnitude: one below the least
// normal exponent (-127 for singles) when it is zero or subnormal, the
// largest exponent (128) when it is not finite.
template <typename Real>
int16_t exponentAbove(Real largest) {
    using Limits = std::numeric_limits<Real>;
    if (!(largest >= Limits::min())) return Limits::min_exponent - 2;  // zero, subnormals
    if (!std::isfinite(largest)) return Limits::max_exponent;
    // The exponent field of a normal number, with the bias that makes
    // largest = f 2^e, 1/2 <= f < 1.
    constexpr int kFraction = Limits::digits - 1;
    constexpr int kBias = Limits::max_exponent - 2;
    using Bits = std::conditional_t<sizeof(Real) == 4, uint32_t, uint64_t>;
    Bits bits;
    std::memcpy(&bits, &largest, sizeof bits);
    return static_cast<int16_t>(static_cast<int>(bits >> kFraction) - kBias);
}

// The exponent e with 2^e above the magnitude of every coordinate given.
template <typename Real>
int16_t scaleExponentOf(std::initializer_list<Real> coordinates) {
    return exponentAbove(largestMagnitudeOf(coordinates));
}

}  // namespace

bool isNearCell(float distanceSum, float segment, float radius, int scaleExponent) {
    const float bound = S(X(radius) * X(0.001f) + X(segment));
    if (distanceSum <= bound) return true;
    // The band, 2^-20 (2^e + segment), and the sum with the bound are exact
    // or nearly so in the extended format; neither is stored. 2^e from its
    // double's exponent field where it is normal (a single's scale always
    // is) and the scaling by 2^-20 as a product, exact in the extended
    // format: the bits of two ldexp calls, without them.
    if (scaleExponent < -1022 || scaleExponent > 1023) {
        const long double band = std::ldexp(std::ldexp(1.0L, scaleExponent) + segment, -20);
        return static_cast<long double>(distanceSum) <= static_cast<long double>(bound) + band;
    }
    const uint64_t powerBits = static_cast<uint64_t>(scaleExponent + 1023) << 52;
    double power;
    std::memcpy(&power, &powerBits, sizeof power);
    const long double band = (static_cast<long double>(power) + segment) * 0x1p-20L;
    return static_cast<long double>(distanceSum) <= static_cast<long double>(bound) + band;
}

namespace {

// 2^e, from its exponent field where it is normal: the same bits as ldexp,
// without its call.
double powerOfTwo(int e) {
    if (e < -1022 || e > 1023) return std::ldexp(1.0, e);
    const uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
    double power;
    std::memcpy(&power, &bits, sizeof power);
    return power;
}

}  // namespace

bool isNearCell(double distanceSum, double segment, double radius, int scaleExponent) {
    const double bound = radius * 0.001 + segment;
    if (distanceSum <= bound) return true;
    // The scaling by 2^-49 as a product: the same bits as ldexp.
    const double band = (powerOfTwo(scaleExponent) + segment) * 0x1p-49;
    return distanceSum <= bound + band;
}

template <typename Real>
BasicObservationPoint<Real> observationPoint(const BasicModelState<Real>& model, Real obsPosition) {
    using W = Wide<Real>;
    BasicObservationPoint<Real> obs;
    obs.position = obsPosition;
    obs.fraction = fracPosition(obsPosition);
    // Position 7.5 averages points 7 and 8, the second found by truncating 8.5. Point 8 must
    // therefore exist in the table; a whole position reads just its own point.
    if (obs.fraction != Real(0)) {
        const int i = truncPosition(obsPosition);
        const int j = truncPosition(S(W(obsPosition) + W(ZK(1.0))));
        obs.x = S((W(model.pointX(i)) + W(model.pointX(j))) / W(ZK(2.0)));
        obs.y = S((W(model.pointY(i)) + W(model.pointY(j))) / W(ZK(2.0)));
        obs.z = S((W(model.pointZ(i)) + W(model.pointZ(j))) / W(ZK(2.0)));
    } else {
        const int o = truncPosition(obsPosition);
        obs.x = model.pointX(o);
        obs.y = model.pointY(o);
        obs.z = model.pointZ(o);
    }
    return obs;
}

IntegralPlan planPotentialIntegral(const ModelState& model, float obsPosition, float fromPosition,
                                   float toPosition, int16_t sourceWire, int16_t columnPulse,
                                   int16_t sourceHalf, float imageSign) {
    return planPotentialIntegral(model, observationPoint(model, obsPosition), fromPosition,
                                 toPosition, sourceWire, columnPulse, sourceHalf, imageSign);
}

namespace {

// A widened value as the step's expression takes it: the extended value of
// the default arithmetic unrounded, the double as it is.
template <typename Real>
Wide<Real> widened(WideValue<Real> v) {
    if constexpr (std::is_same_v<Real, float>) {
        return X(v, 0);
    } else {
        return D(v);
    }
}

}  // namespace

template <typename Real>
BasicSourceInterval<Real> sourceInterval(const BasicModelState<Real>& model, Real fromPosition,
                                         Real toPosition, int16_t sourceWire, int16_t columnPulse,
                                         int16_t sourceHalf, Real imageSign) {
    using W = Wide<Real>;
    const int16_t halfWire = model.pulseWire(columnPulse, sourceHalf);
    const Real sigma = imageSign;
    BasicSourceInterval<Real> source;
    BasicIntervalPlacement<Real>& at = source.base;
    at.wire = sourceWire;
    at.fromPosition = fromPosition;
    at.toPosition = toPosition;
    at.imageSign = sigma;

    // Ground sign and half direction.
    at.groundSign = isGroundPulse(model, columnPulse) ? integerSign(halfWire) : int16_t{1};
    at.halfDirection = S(W(ZK(2.0)) * W(int{integerSign(halfWire)}));

    // Seen from a midpoint: the point at trunc(fromPosition), its z
    // mirrored.
    const int s = truncPosition(fromPosition);
    source.startX[0] = W(model.pointX(s)).v;
    source.startY[0] = W(model.pointY(s)).v;
    source.startZ[0] = (W(sigma) * W(model.pointZ(s))).v;
    source.largest[0] =
        largestMagnitudeOf<Real>({model.pointX(s), model.pointY(s), model.pointZ(s)});
    // Seen from a point of the table: the mean of the points at the
    // position's two sides (one point when it is whole).
    const int s1 = s;
    const int s2 =
        fracPosition(fromPosition) == Real(0) ? s1 : truncPosition(S(W(fromPosition) + W(ZK(1.0))));
    source.startX[1] = ((W(model.pointX(s1)) + W(model.pointX(s2))) / W(ZK(2.0))).v;
    source.startY[1] = ((W(model.pointY(s1)) + W(model.pointY(s2))) / W(ZK(2.0))).v;
    source.startZ[1] = (((W(model.pointZ(s1)) + W(model.pointZ(s2))) * W(sigma)) / W(ZK(2.0))).v;
    source.largest[1] =
        largestMagnitudeOf<Real>({model.pointX(s1), model.pointY(s1), model.pointZ(s1),
                                  model.pointX(s2), model.pointY(s2), model.pointZ(s2)});
    // B from the point at trunc(toPosition) (for a half-segment interval
    // starting at a point that is its own start); it only enters the
    // choice of rule.
    const int e = truncPosition(toPosition);
    source.endX = W(model.pointX(e)).v;
    source.endY = W(model.pointY(e)).v;
    source.endZ = (W(sigma) * W(model.pointZ(e))).v;
    return source;
}

template <typename Real>
Real largestCoordinateOf(const BasicObservationPoint<Real>& obs) {
    return largestMagnitudeOf<Real>({obs.x, obs.y, obs.z});
}

template <typename Real>
BasicIntervalOffsets<Real> intervalOffsets(const BasicObservationPoint<Real>& obs,
                                           Real observationLargest,
                                           const BasicSourceInterval<Real>& source) {
    using W = Wide<Real>;
    BasicIntervalOffsets<Real> at;
    const int side = obs.fraction != Real(0) ? 0 : 1;
    at.ax = S(W(obs.x) - widened<Real>(source.startX[side]));
    at.ay = S(W(obs.y) - widened<Real>(source.startY[side]));
    at.az = S(W(obs.z) - widened<Real>(source.startZ[side]));
    at.bx = S(W(obs.x) - widened<Real>(source.endX));
    at.by = S(W(obs.y) - widened<Real>(source.endY));
    at.bz = S(W(obs.z) - widened<Real>(source.endZ));
    const Real sourceLargest = source.largest[side];
    at.scaleExponent =
        exponentAbove(sourceLargest > observationLargest ? sourceLargest : observationLargest);
    return at;
}

template <typename Real>
BasicIntervalPlacement<Real> placeInterval(const BasicObservationPoint<Real>& obs,
                                           Real observationLargest,
                                           const BasicSourceInterval<Real>& source) {
    BasicIntervalPlacement<Real> at = source.base;
    at.observationFraction = obs.fraction;
    const BasicIntervalOffsets<Real> offsets = intervalOffsets(obs, observationLargest, source);
    at.ax = offsets.ax;
    at.ay = offsets.ay;
    at.az = offsets.az;
    at.bx = offsets.bx;
    at.by = offsets.by;
    at.bz = offsets.bz;
    at.scaleExponent = offsets.scaleExponent;
    return at;
}

template <typename Real>
BasicIntervalPlacement<Real> placeInterval(const BasicModelState<Real>& model,
                                           const BasicObservationPoint<Real>& obs,
                                           Real fromPosition, Real toPosition, int16_t sourceWire,
                                           int16_t columnPulse, int16_t sourceHalf,
                                           Real imageSign) {
    return placeInterval(obs, largestCoordinateOf(obs),
                         sourceInterval(model, fromPosition, toPosition, sourceWire, columnPulse,
                                        sourceHalf, imageSign));
}

template <typename Real>
BasicIntervalRule<Real> intervalRule(const BasicModelState<Real>& model,
                                     const BasicIntervalPlacement<Real>& at) {
    using W = Wide<Real>;
    const int w = at.wire;
    BasicIntervalRule<Real> rule;
    const Real ax = at.ax, ay = at.ay, az = at.az;
    const Real bx = at.bx, by = at.by, bz = at.bz;
    const Real a2Offset = S((W(ax) * W(ax) + W(ay) * W(ay)) + W(az) * W(az));
    const Real b2Offset = S((W(bx) * W(bx) + W(by) * W(by)) + W(bz) * W(bz));
    rule.offsetSquared = a2Offset;

    // Interval length and near bound.
    const Real segment = model.segmentLength(w);
    const Real radius = model.wireRadius(w);
    rule.length = S((W(at.toPosition) - W(at.fromPosition)) * W(segment));

    // Rule by distance: near keeps 8 points (and integrates half of a
    // self-centred interval twice); far drops to 4 beyond 3 interval lengths
    // and to 2 beyond 5.
    const Real distanceA = sqrtOf(a2Offset);
    const Real distanceSum = S(W(distanceA) + W(sqrtOf(b2Offset)));
    if (isNearCell(distanceSum, segment, radius, at.scaleExponent)) {
        if (at.observationFraction > Real(0)) {
            rule.factor = Real(2);
            rule.length = S(W(segment) / W(ZK(2.0)));
        }
    } else {
        const Real rho = S(W(distanceA) / W(std::fabs(rule.length)));
        if (rho > Real(3)) rule.firstEntry = 3;
        if (rho > Real(5)) rule.firstEntry = 1;
    }
    return rule;
}

namespace {

// The operations of twoPointRules on four placements, i to i + 3.
__attribute__((target("avx2"))) void twoPointRulesAvx2(const double* ax, const double* ay,
                                                       const double* az, const double* bx,
                                                       const double* by, const double* bz,
                                                       const double* power, int count,
                                                       double segment, double bound, double span,
                                                       bool* twoPoint, double* offsetSquared) {
    using namespace batch_sincos;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const V xa = _mm256_loadu_pd(ax + i), ya = _mm256_loadu_pd(ay + i);
        const V za = _mm256_loadu_pd(az + i), xb = _mm256_loadu_pd(bx + i);
        const V yb = _mm256_loadu_pd(by + i), zb = _mm256_loadu_pd(bz + i);
        const V a2 = add(add(mul(xa, xa), mul(ya, ya)), mul(za, za));
        const V b2 = add(add(mul(xb, xb), mul(yb, yb)), mul(zb, zb));
        const V distanceA = _mm256_sqrt_pd(a2);
        const V distanceSum = add(distanceA, _mm256_sqrt_pd(b2));
        const V limit =
            add(set(bound), mul(add(_mm256_loadu_pd(power + i), set(segment)), set(0x1p-49)));
        const V near = _mm256_or_pd(_mm256_cmp_pd(distanceSum, set(bound), _CMP_LE_OQ),
                                    _mm256_cmp_pd(distanceSum, limit, _CMP_LE_OQ));
        const V far = _mm256_cmp_pd(_mm256_div_pd(distanceA, set(span)), set(5.0), _CMP_GT_OQ);
        const int lanes = _mm256_movemask_pd(_mm256_andnot_pd(near, far));
        _mm256_storeu_pd(offsetSquared + i, a2);
        for (int lane = 0; lane < 4; ++lane) twoPoint[i + lane] = (lanes >> lane) & 1;
    }
    for (; i < count; ++i) {
        const double a2 = (ax[i] * ax[i] + ay[i] * ay[i]) + az[i] * az[i];
        const double b2 = (bx[i] * bx[i] + by[i] * by[i]) + bz[i] * bz[i];
        const double distanceA = std::sqrt(a2);
        const double distanceSum = distanceA + std::sqrt(b2);
        const bool near =
            distanceSum <= bound || distanceSum <= bound + (power[i] + segment) * 0x1p-49;
        twoPoint[i] = !near && distanceA / span > 5.0;
        offsetSquared[i] = a2;
    }
}

}  // namespace

void twoPointRules(const BasicModelState<double>& model, const BasicSourceInterval<double>& source,
                   const double* ax, const double* ay, const double* az, const double* bx,
                   const double* by, const double* bz, const int16_t* scaleExponent, int count,
                   bool* twoPoint, double* offsetSquared, bool vector) {
    // What intervalRule and isNearCell read besides the offsets: the source
    // wire's segment and radius, the interval's length.
    const BasicIntervalPlacement<double>& base = source.base;
    const double segment = model.segmentLength(base.wire);
    const double radius = model.wireRadius(base.wire);
    const double length = (base.toPosition - base.fromPosition) * segment;
    const double bound = radius * 0.001 + segment;
    const double span = std::fabs(length);
    constexpr int kChunk = 64;
    double power[kChunk];
    for (int first = 0; first < count; first += kChunk) {
        const int n = count - first < kChunk ? count - first : kChunk;
        for (int i = 0; i < n; ++i) power[i] = powerOfTwo(scaleExponent[first + i]);
        if (vector) {
            twoPointRulesAvx2(ax + first, ay + first, az + first, bx + first, by + first,
                              bz + first, power, n, segment, bound, span, twoPoint + first,
                              offsetSquared + first);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            BasicIntervalPlacement<double> at = base;
            const int k = first + i;
            at.ax = ax[k], at.ay = ay[k], at.az = az[k];
            at.bx = bx[k], at.by = by[k], at.bz = bz[k];
            at.scaleExponent = scaleExponent[k];
            const BasicIntervalRule<double> rule = intervalRule(model, at);
            twoPoint[k] = rule.firstEntry == 1;
            offsetSquared[k] = rule.offsetSquared;
        }
    }
}

void twoPointRules(const BasicModelState<double>& model, const BasicSourceInterval<double>& source,
                   const double* ax, const double* ay, const double* az, const double* bx,
                   const double* by, const double* bz, const int16_t* scaleExponent, int count,
                   bool* twoPoint, double* offsetSquared) {
    twoPointRules(model, source, ax, ay, az, bx, by, bz, scaleExponent, count, twoPoint,
                  offsetSquared, batch_sincos::hasAvx2());
}

template <typename Real>
BasicIntegralPlan<Real> finishPlan(const BasicModelState<Real>& model,
                                   const BasicIntervalPlacement<Real>& at,
                                   const BasicIntervalRule<Real>& rule) {
    using W = Wide<Real>;
    const int w = at.wire;
    BasicIntegralPlan<Real> plan;
    BasicKernelContext<Real>& kc = plan.kernel;
    kc = kernelContextFor(model, w);
    kc.imageSign = at.imageSign;
    kc.groundSign = at.groundSign;
    kc.halfDirection = at.halfDirection;
    plan.firstEntry = rule.firstEntry;
    plan.factor = rule.factor;
    plan.length = rule.length;

    // Kernel context, with the squared radius.
    const Real radius = model.wireRadius(w);
    const Real radius2 = S(W(radius) * W(radius));
    kc.baseDistance = baseDistanceOf(radius2, rule.offsetSquared);
    plan.radiusSquared = radius2;
    kc.ax = at.ax;
    kc.ay = at.ay;
    kc.az = at.az;
    return plan;
}

template <typename Real>
BasicIntegralPlan<Real> finishPlan(const BasicModelState<Real>& model,
                                   const BasicIntervalPlacement<Real>& at) {
    return finishPlan(model, at, intervalRule(model, at));
}

template <typename Real>
BasicIntegralPlan<Real> planPotentialIntegral(const BasicModelState<Real>& model,
                                              const BasicObservationPoint<Real>& obs,
                                              Real fromPosition, Real toPosition,
                                              int16_t sourceWire, int16_t columnPulse,
                                              int16_t sourceHalf, Real imageSign) {
    return finishPlan(model, placeInterval(model, obs, fromPosition, toPosition, sourceWire,
                                           columnPulse, sourceHalf, imageSign));
}

double staticLineIntegral(double z0, double length, double b) {
    const double u = (length - z0) / b;  // the interval's end, in units of b from the foot
    const double v = z0 / b;             // its start, the other way
    if ((u >= 0.0) == (v >= 0.0) || u == 0.0 || v == 0.0) return std::asinh(u) + std::asinh(v);
    // The foot outside the interval: asinh(p) - asinh(q) with p the far end's
    // and q the near end's distance from the foot, p - q = D / b. As one
    // logarithm, ln((p + sqrt(1 + p^2)) / (q + sqrt(1 + q^2))), whose
    // numerator exceeds its denominator by
    //     (p - q) (1 + (p + q) / (sqrt(1 + p^2) + sqrt(1 + q^2))).
    const double p = std::fabs(u) > std::fabs(v) ? std::fabs(u) : std::fabs(v);
    const double q = std::fabs(u) > std::fabs(v) ? std::fabs(v) : std::fabs(u);
    const double sp = std::sqrt(1.0 + p * p), sq = std::sqrt(1.0 + q * q);
    const double difference = std::fabs(length) / b;
    const double excess = difference * (1.0 + (p + q) / (sp + sq));
    const double magnitude = std::log1p(excess / (q + sq));
    // The integral has the sign of the length (u + v = D / b).
    return length >= 0.0 ? magnitude : -magnitude;
}

double staticIntegralOfPlan(const BasicIntegralPlan<double>& plan) {
    const BasicKernelContext<double>& kc = plan.kernel;
    // The source point t metres along is the start plus t e, with e the
    // wire's direction mirrored as the kernel mirrors it and turned by the
    // half's sign (halfDirection is twice that sign); A is the observation
    // point minus the start.
    const double s = kc.halfDirection / 2.0;
    const double ex = s * kc.ux;
    const double ey = s * kc.uy;
    const double ez = s * (kc.imageSign * kc.uz * static_cast<double>(kc.groundSign));
    const double z0 = kc.ax * ex + kc.ay * ey + kc.az * ez;
    // rho^2 = |A x e|^2, without the cancellation of |A|^2 - z0^2.
    const double cx = kc.ay * ez - kc.az * ey;
    const double cy = kc.az * ex - kc.ax * ez;
    const double cz = kc.ax * ey - kc.ay * ex;
    const double b = std::sqrt(plan.radiusSquared + (cx * cx + cy * cy + cz * cz));
    return staticLineIntegral(z0, plan.length, b);
}

namespace {

// The rule's sum over the kernel terms of a precise plan (kernelTerms's
// layout), in the order accumulateKernel and accumulateSmoothKernel form
// it, pair by pair, far node first; with the static part when smooth.
BasicPotential<double> sumOfTerms(const BasicModelState<double>& model,
                                  BasicIntegralPlan<double>& plan, bool smooth,
                                  const double* cosine, const double* sine) {
    BasicKernelContext<double>& kc = plan.kernel;
    const double length = plan.length;
    double re = 0.0, im = 0.0;
    for (int entry = plan.firstEntry, i = 0; entry < 2 * plan.firstEntry; entry += 2, i += 2) {
        const double weight = model.gaussTable(entry + 1);
        kc.sumRe = smooth ? (0.0 - cosine[i]) - cosine[i + 1] : (0.0 + cosine[i]) + cosine[i + 1];
        kc.sumIm = (0.0 - sine[i]) - sine[i + 1];
        re += kc.sumRe * weight;
        im += kc.sumIm * weight;
    }
    if (smooth) {
        const double staticPart = staticIntegralOfPlan(plan);
        return BasicPotential<double>{(re * length + staticPart) * plan.factor,
                                      im * length * plan.factor};
    }
    return BasicPotential<double>{(re * plan.factor) * length, (im * plan.factor) * length};
}

}  // namespace

template <typename Real>
BasicPotential<Real> integratePlan(const BasicModelState<Real>& model,
                                   BasicIntegralPlan<Real>& plan) {
    using W = Wide<Real>;
    BasicKernelContext<Real>& kc = plan.kernel;
    if constexpr (std::is_same_v<Real, double>) {
        // The nodes of the interval are evaluated together (kernelTerms);
        // the sums are formed in the order accumulateKernel and
        // accumulateSmoothKernel form them, pair by pair, far node first.
        const double length = plan.length;
        const bool smooth = plan.firstEntry == 7 && plan.radiusSquared > 0.0;
        double nodes[kMaxKernelPairs] = {}, cosine[2 * kMaxKernelPairs], sine[2 * kMaxKernelPairs];
        int pairs = 0;
        for (int entry = plan.firstEntry; entry < 2 * plan.firstEntry; entry += 2) {
            nodes[pairs++] = model.gaussTable(entry);
        }
        kernelTerms(kc, nodes, pairs, length, smooth, cosine, sine);
        return sumOfTerms(model, plan, smooth, cosine, sine);
    }
    const Real length = plan.length;
    Real re = Real(0);
    Real im = Real(0);
    // Node pairs (x, wt) from the first entry while the index stays below
    // twice it; far node first, then near node.
    for (int entry = plan.firstEntry; entry < 2 * plan.firstEntry; entry += 2) {
        const Real node = model.gaussTable(entry);
        const Real weight = model.gaussTable(entry + 1);
        kc.sumRe = Real(0);
        kc.sumIm = Real(0);
        accumulateKernel(kc, S((W(node) + W(ZK(0.5))) * W(length)));
        accumulateKernel(kc, S((W(ZK(0.5)) - W(node)) * W(length)));
        re = S(W(kc.sumRe) * W(weight) + W(re));
        im = S(W(kc.sumIm) * W(weight) + W(im));
    }
    return BasicPotential<Real>{S((W(re) * W(plan.factor)) * W(length)),
                                S((W(im) * W(plan.factor)) * W(length))};
}

void integratePlans(const BasicModelState<double>& model, BasicIntegralPlan<double>& first,
                    BasicIntegralPlan<double>& second, BasicPotential<double>& firstValue,
                    BasicPotential<double>& secondValue) {
    if (first.firstEntry != 1 || second.firstEntry != 1) {
        firstValue = integratePlan(model, first);
        secondValue = integratePlan(model, second);
        return;
    }
    // Both by the 2-point rule, the whole kernel by the rule: one vector.
    const double node = model.gaussTable(1);
    double cosine[4], sine[4];
    kernelTermsTwo(first.kernel, node, first.length, second.kernel, node, second.length, cosine,
                   sine);
    firstValue = sumOfTerms(model, first, false, cosine, sine);
    secondValue = sumOfTerms(model, second, false, cosine + 2, sine + 2);
}

void integrateTwoPointOffsets(const BasicModelState<double>& model, BasicIntegralPlan<double>& plan,
                              const double* ax, const double* ay, const double* az,
                              const double* offsetSquared, int count,
                              BasicPotential<double>* values) {
    const double node = model.gaussTable(1);
    constexpr int kChunk = 64;
    double base[kChunk], cosine[2 * kChunk], sine[2 * kChunk];
    for (int first = 0; first < count; first += kChunk) {
        const int n = count - first < kChunk ? count - first : kChunk;
        for (int i = 0; i < n; ++i)
            base[i] = baseDistanceOf(plan.radiusSquared, offsetSquared[first + i]);
        kernelTermsOfOffsets(plan.kernel, ax + first, ay + first, az + first, base, n, node,
                             plan.length, cosine, sine);
        // sumOfTerms of one pair and the whole kernel, its operations in its
        // order, for every interval of the chunk.
        const double weight = model.gaussTable(2);
        const double factor = plan.factor, length = plan.length;
        for (int i = 0; i < n; ++i) {
            const double sumRe = (0.0 + cosine[2 * i]) + cosine[2 * i + 1];
            const double sumIm = (0.0 - sine[2 * i]) - sine[2 * i + 1];
            const double re = 0.0 + sumRe * weight;
            const double im = 0.0 + sumIm * weight;
            values[first + i] =
                BasicPotential<double>{(re * factor) * length, (im * factor) * length};
        }
        // The kernel context's sums as sumOfTerms leaves them.
        plan.kernel.sumRe = (0.0 + cosine[2 * n - 2]) + cosine[2 * n - 1];
        plan.kernel.sumIm = (0.0 - sine[2 * n - 2]) - sine[2 * n - 1];
    }
}

Potential potentialIntegral(const ModelState& model, float obsPosition, float fromPosition,
                            float toPosition, int16_t sourceWire, int16_t columnPulse,
                            int16_t sourceHalf, float imageSign) {
    IntegralPlan plan = planPotentialIntegral(model, obsPosition, fromPosition, toPosition,
                                              sourceWire, columnPulse, sourceHalf, imageSign);
    return integratePlan(model, plan);
}

#define ZANTRIX_INTEGRAL_STEPS(Real)                                                              \
    template BasicObservationPoint<Real> observationPoint(const BasicModelState<Real>&, Real);    \
    template BasicSourceInterval<Real> sourceInterval(const BasicModelState<Real>&, Real, Real,   \
                                                      int16_t, int16_t, int16_t, Real);           \
    template Real largestCoordinateOf(const BasicObservationPoint<Real>&);                        \
    template BasicIntervalPlacement<Real> placeInterval(const BasicObservationPoint<Real>&, Real, \
                                                        const BasicSourceInterval<Real>&);        \
    template BasicIntervalOffsets<Real> intervalOffsets(const BasicObservationPoint<Real>&, Real, \
                                                        const BasicSourceInterval<Real>&);        \
    template BasicIntervalPlacement<Real> placeInterval(const BasicModelState<Real>&,             \
                                                        const BasicObservationPoint<Real>&, Real, \
                                                        Real, int16_t, int16_t, int16_t, Real);   \
    template BasicIntervalRule<Real> intervalRule(const BasicModelState<Real>&,                   \
                                                  const BasicIntervalPlacement<Real>&);           \
    template BasicIntegralPlan<Real> finishPlan(const BasicModelState<Real>&,                     \
                                                const BasicIntervalPlacement<Real>&);             \
    template BasicIntegralPlan<Real> finishPlan(const BasicModelState<Real>&,                     \
                                                const BasicIntervalPlacement<Real>&,              \
                                                const BasicIntervalRule<Real>&);                  \
    template BasicIntegralPlan<Real> planPotentialIntegral(                                       \
        const BasicModelState<Real>&, const BasicObservationPoint<Real>&, Real, Real, int16_t,    \
        int16_t, int16_t, Real);                                                                  \
    template BasicPotential<Real> integratePlan(const BasicModelState<Real>&,                     \
                                                BasicIntegralPlan<Real>&);
ZANTRIX_INTEGRAL_STEPS(float)
ZANTRIX_INTEGRAL_STEPS(double)
#undef ZANTRIX_INTEGRAL_STEPS

}  // namespace zantrix
