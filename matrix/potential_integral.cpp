#include "matrix/potential_integral.h"

#include <cmath>
#include <initializer_list>

#include "core/numeric.h"

namespace zantrix {

namespace {

int truncPosition(float position) { return static_cast<int>(position); }

float fracPosition(float position) {
    return S(X(position) - X(int{truncPosition(position)}));
}

// The exponent e with 2^e above the magnitude of every coordinate given:
// -127 when all are zero or subnormal, 128 when one is not finite.
int16_t scaleExponentOf(std::initializer_list<float> coordinates) {
    float largest = 0.0f;
    for (float c : coordinates) largest = std::fmax(largest, std::fabs(c));
    if (!(largest >= 0x1p-126f)) return -127;  // zero and the subnormals
    if (!std::isfinite(largest)) return 128;
    int e = 0;
    std::frexp(largest, &e);
    return static_cast<int16_t>(e);
}

}  // namespace

bool isNearCell(float distanceSum, float segment, float radius, int scaleExponent) {
    const float bound = S(X(radius) * X(0.001f) + X(segment));
    if (distanceSum <= bound) return true;
    // The band, 2^-20 (2^e + segment), and the sum with the bound are exact
    // or nearly so in the extended format; neither is stored.
    const long double band = std::ldexp(std::ldexp(1.0L, scaleExponent) + segment, -20);
    return static_cast<long double>(distanceSum) <= static_cast<long double>(bound) + band;
}

bool isNearCell(double distanceSum, double segment, double radius, int scaleExponent) {
    const double bound = radius * 0.001 + segment;
    if (distanceSum <= bound) return true;
    const double band = std::ldexp(std::ldexp(1.0, scaleExponent) + segment, -49);
    return distanceSum <= bound + band;
}

ObservationPoint observationPoint(const ModelState& model, float obsPosition) {
    ObservationPoint obs;
    obs.position = obsPosition;
    obs.fraction = fracPosition(obsPosition);
    if (obs.fraction != 0.0f) {
        const int i = truncPosition(obsPosition);
        const int j = truncPosition(S(X(obsPosition) + X(1.0f)));
        obs.x = S((X(model.pointX(i)) + X(model.pointX(j))) / X(2.0f));
        obs.y = S((X(model.pointY(i)) + X(model.pointY(j))) / X(2.0f));
        obs.z = S((X(model.pointZ(i)) + X(model.pointZ(j))) / X(2.0f));
    } else {
        const int o = truncPosition(obsPosition);
        obs.x = model.pointX(o);
        obs.y = model.pointY(o);
        obs.z = model.pointZ(o);
    }
    return obs;
}

IntegralPlan planPotentialIntegral(const ModelState& model, float obsPosition,
                                   float fromPosition, float toPosition, int16_t sourceWire,
                                   int16_t columnPulse, int16_t sourceHalf, float imageSign) {
    return planPotentialIntegral(model, observationPoint(model, obsPosition), fromPosition,
                                 toPosition, sourceWire, columnPulse, sourceHalf, imageSign);
}

IntervalPlacement placeInterval(const ModelState& model, const ObservationPoint& obs,
                                float fromPosition, float toPosition, int16_t sourceWire,
                                int16_t columnPulse, int16_t sourceHalf, float imageSign) {
    const int16_t halfWire = model.pulseWire(columnPulse, sourceHalf);
    const float sigma = imageSign;

    IntervalPlacement at;
    at.wire = sourceWire;
    at.observationFraction = obs.fraction;
    at.fromPosition = fromPosition;
    at.toPosition = toPosition;
    at.imageSign = sigma;

    // Ground sign and half direction.
    at.groundSign = isGroundPulse(model, columnPulse) ? integerSign(halfWire) : int16_t{1};
    at.halfDirection = S(X(2.0f) * X(int{integerSign(halfWire)}));

    // The offsets A (to the interval start) and B (to the point at
    // trunc(toPosition)); source z coordinates are mirrored.
    const float ox = obs.x, oy = obs.y, oz = obs.z;
    if (obs.fraction != 0.0f) {
        const int s = truncPosition(fromPosition);
        at.ax = S(X(ox) - X(model.pointX(s)));
        at.ay = S(X(oy) - X(model.pointY(s)));
        at.az = S(X(oz) - X(sigma) * X(model.pointZ(s)));
        const int e = truncPosition(toPosition);
        at.bx = S(X(ox) - X(model.pointX(e)));
        at.by = S(X(oy) - X(model.pointY(e)));
        at.bz = S(X(oz) - X(sigma) * X(model.pointZ(e)));
        at.scaleExponent = scaleExponentOf(
            {ox, oy, oz, model.pointX(s), model.pointY(s), model.pointZ(s)});
    } else {
        const int s1 = truncPosition(fromPosition);
        const int s2 =
            fracPosition(fromPosition) == 0.0f ? s1 : truncPosition(S(X(fromPosition) + X(1.0f)));
        at.ax = S(X(ox) - (X(model.pointX(s1)) + X(model.pointX(s2))) / X(2.0f));
        at.ay = S(X(oy) - (X(model.pointY(s1)) + X(model.pointY(s2))) / X(2.0f));
        at.az = S(X(oz) - ((X(model.pointZ(s1)) + X(model.pointZ(s2))) * X(sigma)) / X(2.0f));
        // B is taken at trunc(toPosition) as for a midpoint observation; for
        // a half-segment interval starting at a point that is its own start.
        // It only enters the choice of rule.
        const int e = truncPosition(toPosition);
        at.bx = S(X(ox) - X(model.pointX(e)));
        at.by = S(X(oy) - X(model.pointY(e)));
        at.bz = S(X(oz) - X(model.pointZ(e)) * X(sigma));
        at.scaleExponent = scaleExponentOf({ox, oy, oz, model.pointX(s1), model.pointY(s1),
                                            model.pointZ(s1), model.pointX(s2), model.pointY(s2),
                                            model.pointZ(s2)});
    }
    return at;
}

IntegralPlan finishPlan(const ModelState& model, const IntervalPlacement& at) {
    const int w = at.wire;
    IntegralPlan plan;
    KernelContext& kc = plan.kernel;
    kc = kernelContextFor(model, w);
    kc.imageSign = at.imageSign;
    kc.groundSign = at.groundSign;
    kc.halfDirection = at.halfDirection;

    const float ax = at.ax, ay = at.ay, az = at.az;
    const float bx = at.bx, by = at.by, bz = at.bz;
    const float a2Offset = S((X(ax) * X(ax) + X(ay) * X(ay)) + X(az) * X(az));
    const float b2Offset = S((X(bx) * X(bx) + X(by) * X(by)) + X(bz) * X(bz));

    // Interval length, near bound and squared radius.
    const float segment = model.segmentLength(w);
    const float radius = model.wireRadius(w);
    plan.length = S((X(at.toPosition) - X(at.fromPosition)) * X(segment));
    plan.factor = 1.0f;
    plan.firstEntry = 7;
    const float radius2 = S(X(radius) * X(radius));

    // Rule by distance: near keeps 8 points (and integrates half of a
    // self-centred interval twice); far drops to 4 beyond 3 interval lengths
    // and to 2 beyond 5.
    const float distanceA = sqrtF(a2Offset);
    const float distanceSum = S(X(distanceA) + X(sqrtF(b2Offset)));
    if (isNearCell(distanceSum, segment, radius, at.scaleExponent)) {
        if (at.observationFraction > 0.0f) {
            plan.factor = 2.0f;
            plan.length = S(X(segment) / X(2.0f));
        }
    } else {
        const float rho = S(X(distanceA) / X(std::fabs(plan.length)));
        if (rho > 3.0f) plan.firstEntry = 3;
        if (rho > 5.0f) plan.firstEntry = 1;
    }

    // Kernel context.
    kc.baseDistance = S(X(radius2) + X(a2Offset));
    kc.ax = ax;
    kc.ay = ay;
    kc.az = az;
    return plan;
}

IntegralPlan planPotentialIntegral(const ModelState& model, const ObservationPoint& obs,
                                   float fromPosition, float toPosition, int16_t sourceWire,
                                   int16_t columnPulse, int16_t sourceHalf, float imageSign) {
    return finishPlan(model, placeInterval(model, obs, fromPosition, toPosition, sourceWire,
                                           columnPulse, sourceHalf, imageSign));
}

Potential integratePlan(const ModelState& model, IntegralPlan& plan) {
    KernelContext& kc = plan.kernel;
    const float length = plan.length;
    float re = 0.0f;
    float im = 0.0f;
    // Node pairs (x, wt) from the first entry while the index stays below
    // twice it; far node first, then near node.
    for (int entry = plan.firstEntry; entry < 2 * plan.firstEntry; entry += 2) {
        const float node = model.gaussTable(entry);
        const float weight = model.gaussTable(entry + 1);
        kc.sumRe = 0.0f;
        kc.sumIm = 0.0f;
        accumulateKernel(kc, S((X(node) + X(0.5f)) * X(length)));
        accumulateKernel(kc, S((X(0.5f) - X(node)) * X(length)));
        re = S(X(kc.sumRe) * X(weight) + X(re));
        im = S(X(kc.sumIm) * X(weight) + X(im));
    }
    return Potential{S((X(re) * X(plan.factor)) * X(length)),
                     S((X(im) * X(plan.factor)) * X(length))};
}

Potential potentialIntegral(const ModelState& model, float obsPosition, float fromPosition,
                            float toPosition, int16_t sourceWire, int16_t columnPulse,
                            int16_t sourceHalf, float imageSign) {
    IntegralPlan plan = planPotentialIntegral(model, obsPosition, fromPosition, toPosition,
                                              sourceWire, columnPulse, sourceHalf, imageSign);
    return integratePlan(model, plan);
}

}  // namespace zantrix
