#pragma once
// The potential integral psi = integral of e^(-jkR)/R dl along one straight
// piece of a source pulse, seen from one observation point.
//
// Positions are in point units: n is point n of the point table, n + 0.5 the
// midpoint of points n and n + 1. The interval runs from the point at
// fromPosition over (toPosition - fromPosition) segments of sourceWire, along
// half sourceHalf (1 or 2) of pulse columnPulse, whose wire number's sign
// sets the direction of integration. imageSign is +1 for the direct pass and
// -1 for the ground image, which mirrors the source points (never the
// observation point). Reads the point table, pulseWire, the wire data of
// sourceWire, waveNumber and gaussTable; writes nothing.

#include <cstdint>

#include "core/arithmetic.h"
#include "core/model_state.h"
#include "matrix/kernel.h"

namespace zantrix {

template <typename Real>
struct BasicPotential {
    Real re = Real(0);
    Real im = Real(0);
};
using Potential = BasicPotential<float>;

// How one integral is evaluated: the kernel context, the Gauss-Legendre rule
// (first gaussTable entry: 7 for 8 points, 3 for 4, 1 for 2), the doubling
// factor f (2 when only the first half of a self-centred interval is
// integrated), the integrated length D in metres and the square of the
// source wire's radius (which the precise arithmetic's static term reads).
template <typename Real>
struct BasicIntegralPlan {
    BasicKernelContext<Real> kernel;
    int firstEntry = 7;
    Real factor = Real(1);
    Real length = Real(0);
    Real radiusSquared = Real(0);
};
using IntegralPlan = BasicIntegralPlan<float>;

// The observation point at a position: a point of the table, or the
// midpoint of two neighbouring points, with the fraction of the position
// that says which. It depends on the position alone, so an assembly places
// each once and plans every integral seen from there with it.
// Positions are point numbers and halves, exact in either arithmetic.
template <typename Real>
struct BasicObservationPoint {
    Real position = Real(0);
    Real fraction = Real(0);
    Real x = Real(0), y = Real(0), z = Real(0);
};
using ObservationPoint = BasicObservationPoint<float>;
template <typename Real>
BasicObservationPoint<Real> observationPoint(const BasicModelState<Real>& model, Real obsPosition);

// Where the interval lies as seen from the observation point: the offsets
// A (observation point minus the mirrored interval start) and B (minus the
// mirrored point at trunc(toPosition)) and the signs of the pass, half and
// ground pulse, with what the rest of the plan reads besides the wire's
// data. Everything a plan holds follows from these and the wire.
template <typename Real>
struct BasicIntervalPlacement {
    Real ax = Real(0), ay = Real(0), az = Real(0);
    Real bx = Real(0), by = Real(0), bz = Real(0);
    int16_t wire = 1;
    int16_t groundSign = 1;
    Real halfDirection = Real(2);
    Real imageSign = Real(1);
    Real observationFraction = Real(0);
    Real fromPosition = Real(0), toPosition = Real(0);
    // Binary exponent e with 2^e above every coordinate magnitude of the
    // observation point and the (mirrored) interval start: the scale of the
    // rounding in the offsets, for the near-cell decision.
    int16_t scaleExponent = 0;
};
using IntervalPlacement = BasicIntervalPlacement<float>;

// The near-cell decision: true when the observation point lies within the
// near bound of the interval, the sum of its distances to the two ends being
// at most one segment length plus a thousandth of the radius. An
// observation point at the centre of its own segment has, exactly, a
// distance sum of one segment length; computed from stored coordinates the
// sum is off by their rounding, about 2^-24 of their magnitude, which far
// from the origin or for a thin wire exceeds the slack of a thousandth of
// the radius, and the self cell would be integrated whole as a far one. So
// a sum above the bound by no more than what rounding can account for also
// counts as near:
//
//     distanceSum <= bound + 8 u (2^scaleExponent + segment),
//
// u the relative spacing of the arithmetic's numbers (2^-23 in single
// precision, 2^-52 in double). The rounding of the observation point, of the
// points and the segment length, of the offsets, the squares, the roots and
// the sum stays below u/2 (11 M + 9 segment) for coordinate magnitudes up to
// M < 2^scaleExponent, well inside the band. Outside the band the decision
// is the plain comparison with the bound, in the arithmetic's own rounding,
// so it changes nothing where rounding could not have changed the outcome.
bool isNearCell(float distanceSum, float segment, float radius, int scaleExponent);
bool isNearCell(double distanceSum, double segment, double radius, int scaleExponent);
template <typename Real>
BasicIntervalPlacement<Real> placeInterval(const BasicModelState<Real>& model,
                                           const BasicObservationPoint<Real>& obs,
                                           Real fromPosition, Real toPosition, int16_t sourceWire,
                                           int16_t columnPulse, int16_t sourceHalf, Real imageSign);

// The same placement in two steps: the source interval's part, the same
// for every observation point (the start the offset A is taken from, seen
// from a midpoint observation point, [0], or from a point of the table,
// [1], with the largest magnitude of the points it is made of; the point B
// is taken from; both mirrored as the pass mirrors them; the wire, signs
// and positions), and the observation point's, with the largest magnitude
// of its coordinates (largestCoordinateOf). The parts are kept as the
// expression holds them before its one rounding (extended values in the
// default arithmetic, doubles in the precise one, where every operation
// rounds), so the two steps give placeInterval's bits.
template <typename Real>
using WideValue = decltype(Wide<Real>(Real(0)).v);
template <typename Real>
struct BasicSourceInterval {
    BasicIntervalPlacement<Real> base;  // its offsets, fraction and scale unset
    WideValue<Real> startX[2], startY[2], startZ[2];
    Real largest[2];
    WideValue<Real> endX, endY, endZ;
};
template <typename Real>
BasicSourceInterval<Real> sourceInterval(const BasicModelState<Real>& model, Real fromPosition,
                                         Real toPosition, int16_t sourceWire, int16_t columnPulse,
                                         int16_t sourceHalf, Real imageSign);
template <typename Real>
Real largestCoordinateOf(const BasicObservationPoint<Real>& obs);
template <typename Real>
BasicIntervalPlacement<Real> placeInterval(const BasicObservationPoint<Real>& obs,
                                           Real observationLargest,
                                           const BasicSourceInterval<Real>& source);

// The part of that placement that depends on the observation point: the
// offsets A and B and the coordinate scale, as placeInterval sets them (it
// takes them from here).
template <typename Real>
struct BasicIntervalOffsets {
    Real ax = Real(0), ay = Real(0), az = Real(0);
    Real bx = Real(0), by = Real(0), bz = Real(0);
    int16_t scaleExponent = 0;
};
template <typename Real>
BasicIntervalOffsets<Real> intervalOffsets(const BasicObservationPoint<Real>& obs,
                                           Real observationLargest,
                                           const BasicSourceInterval<Real>& source);

// The choice of rule for a placed interval, by distance: the Gauss-Legendre
// rule (first gaussTable entry), the doubling factor and the integrated
// length, with the squared offset |A|^2 the kernel context takes. Together
// with A, the signs and the source wire's data these are everything a plan
// holds; the offset B and the coordinate scale enter only through them.
template <typename Real>
struct BasicIntervalRule {
    int firstEntry = 7;
    Real factor = Real(1);
    Real length = Real(0);
    Real offsetSquared = Real(0);
};
template <typename Real>
BasicIntervalRule<Real> intervalRule(const BasicModelState<Real>& model,
                                     const BasicIntervalPlacement<Real>& at);

// intervalRule's choice of the 2-point rule for placements over one source
// interval, four at a time where the processor has AVX2 (the same
// operations on each lane, so the same decisions): twoPoint[i] is true
// when the placement with offsets A = (ax, ay, az)[i], B = (bx, by, bz)[i]
// and coordinate scale scaleExponent[i] takes the 2-point rule (it is not
// near, and lies more than 5 lengths away), and offsetSquared[i] is its
// |A|^2 as intervalRule forms it.
void twoPointRules(const BasicModelState<double>& model, const BasicSourceInterval<double>& source,
                   const double* ax, const double* ay, const double* az, const double* bx,
                   const double* by, const double* bz, const int16_t* scaleExponent, int count,
                   bool* twoPoint, double* offsetSquared);
void twoPointRules(const BasicModelState<double>& model, const BasicSourceInterval<double>& source,
                   const double* ax, const double* ay, const double* az, const double* bx,
                   const double* by, const double* bz, const int16_t* scaleExponent, int count,
                   bool* twoPoint, double* offsetSquared, bool vector);

// The rest of the plan: the integrated length, the rule chosen by distance
// and the kernel context (the second form with the rule already chosen by
// intervalRule for this placement: the same plan).
template <typename Real>
BasicIntegralPlan<Real> finishPlan(const BasicModelState<Real>& model,
                                   const BasicIntervalPlacement<Real>& at);
template <typename Real>
BasicIntegralPlan<Real> finishPlan(const BasicModelState<Real>& model,
                                   const BasicIntervalPlacement<Real>& at,
                                   const BasicIntervalRule<Real>& rule);

// Places the interval as seen from the observation point, chooses the rule
// by distance and prepares the kernel context (placeInterval, then
// finishPlan).
template <typename Real>
BasicIntegralPlan<Real> planPotentialIntegral(const BasicModelState<Real>& model,
                                              const BasicObservationPoint<Real>& obs,
                                              Real fromPosition, Real toPosition,
                                              int16_t sourceWire, int16_t columnPulse,
                                              int16_t sourceHalf, Real imageSign);

// The same, placing the observation point first (default arithmetic).
IntegralPlan planPotentialIntegral(const ModelState& model, float obsPosition, float fromPosition,
                                   float toPosition, int16_t sourceWire, int16_t columnPulse,
                                   int16_t sourceHalf, float imageSign);

// Runs the quadrature of a plan (node pairs in table order, far node first)
// and applies the factor and the length.
//
// The default arithmetic integrates the whole kernel e^(-jkR)/R by the rule.
// The precise arithmetic does so with the 4- and 2-point rules (intervals
// more than 3 lengths away, where the kernel is smooth), but wherever the
// 8-point rule is used, the near cells and the intervals within 3 lengths of
// the observation point, it splits the kernel into its static part 1/R and
// the rest:
//
//     e^(-jkR)/R = 1/R + ((cos kR - 1) - j sin kR) / R.
//
// 1/R is a peak of width b at the foot of the perpendicular (b the radius,
// or the distance of a close observation point from the interval's line),
// far narrower than the rule's node spacing on a thin wire, so it is
// integrated exactly (staticLineIntegral); only the rest, which is smooth
// (it tends to -jk as R tends to 0), is left to the rule.
template <typename Real>
BasicPotential<Real> integratePlan(const BasicModelState<Real>& model,
                                   BasicIntegralPlan<Real>& plan);

// Two plans of the precise arithmetic: the values integratePlan gives each,
// bit for bit, the two evaluated together when both take the 2-point rule.
void integratePlans(const BasicModelState<double>& model, BasicIntegralPlan<double>& first,
                    BasicIntegralPlan<double>& second, BasicPotential<double>& firstValue,
                    BasicPotential<double>& secondValue);

// The base distance Q0 of a plan's kernel context: the squared radius plus
// the squared offset |A|^2.
template <typename Real>
inline Real baseDistanceOf(Real radiusSquared, Real offsetSquared) {
    using W = Wide<Real>;
    return S(W(radiusSquared) + W(offsetSquared));
}

// Intervals of the precise arithmetic that take the 2-point rule and share
// everything of `plan` (source interval, pass, rule, length) but the offset
// A: the value integratePlan gives the plan with ax[i], ay[i], az[i] and
// the squared offset offsetSquared[i] (its base distance from them), bit
// for bit, into values[i] for i < count.
void integrateTwoPointOffsets(const BasicModelState<double>& model, BasicIntegralPlan<double>& plan,
                              const double* ax, const double* ay, const double* az,
                              const double* offsetSquared, int count,
                              BasicPotential<double>* values);

// The integral of the static part along the interval, exactly:
//
//     integral from 0 to D of dt / sqrt(b^2 + (t - z0)^2)
//         = asinh((D - z0) / b) + asinh(z0 / b),
//
// where z0 is the position along the interval (from its start, in the
// direction of integration) of the foot of the perpendicular from the
// observation point, and b^2 = a^2 + rho^2 with a the wire's radius and rho
// the observation point's distance from the interval's line. When the foot
// lies outside the interval the two terms have opposite signs and nearly
// cancel; they are then taken as one logarithm, without the cancellation.
// b must be positive.
double staticLineIntegral(double z0, double length, double b);

// The static integral of a plan of the precise arithmetic: z0 and b from
// the kernel context (the observation offset A, the direction of
// integration with the pass's mirroring) and the plan's radius, over the
// plan's length (without its doubling factor).
double staticIntegralOfPlan(const BasicIntegralPlan<double>& plan);

// planPotentialIntegral followed by integratePlan (default arithmetic).
Potential potentialIntegral(const ModelState& model, float obsPosition, float fromPosition,
                            float toPosition, int16_t sourceWire, int16_t columnPulse,
                            int16_t sourceHalf, float imageSign);

}  // namespace zantrix
