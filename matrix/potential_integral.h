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

#include "matrix/kernel.h"
#include "core/model_state.h"

namespace zantrix {

struct Potential {
    float re = 0.0f;
    float im = 0.0f;
};

// How one integral is evaluated: the kernel context, the Gauss-Legendre rule
// (first gaussTable entry: 7 for 8 points, 3 for 4, 1 for 2), the doubling
// factor f (2 when only the first half of a self-centred interval is
// integrated) and the integrated length D in metres.
struct IntegralPlan {
    KernelContext kernel;
    int firstEntry = 7;
    float factor = 1.0f;
    float length = 0.0f;
};

// The observation point at a position: a point of the table, or the
// midpoint of two neighbouring points, with the fraction of the position
// that says which. It depends on the position alone, so an assembly places
// each once and plans every integral seen from there with it.
struct ObservationPoint {
    float position = 0.0f;
    float fraction = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
ObservationPoint observationPoint(const ModelState& model, float obsPosition);

// Where the interval lies as seen from the observation point: the offsets
// A (observation point minus the mirrored interval start) and B (minus the
// mirrored point at trunc(toPosition)) and the signs of the pass, half and
// ground pulse, with what the rest of the plan reads besides the wire's
// data. Everything a plan holds follows from these and the wire.
struct IntervalPlacement {
    float ax = 0.0f, ay = 0.0f, az = 0.0f;
    float bx = 0.0f, by = 0.0f, bz = 0.0f;
    int16_t wire = 1;
    int16_t groundSign = 1;
    float halfDirection = 2.0f;
    float imageSign = 1.0f;
    float observationFraction = 0.0f;
    float fromPosition = 0.0f, toPosition = 0.0f;
    // Binary exponent e with 2^e above every coordinate magnitude of the
    // observation point and the (mirrored) interval start: the scale of the
    // rounding in the offsets, for the near-cell decision.
    int16_t scaleExponent = 0;
};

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
IntervalPlacement placeInterval(const ModelState& model, const ObservationPoint& obs,
                                float fromPosition, float toPosition, int16_t sourceWire,
                                int16_t columnPulse, int16_t sourceHalf, float imageSign);

// The rest of the plan: the integrated length, the rule chosen by distance
// and the kernel context.
IntegralPlan finishPlan(const ModelState& model, const IntervalPlacement& at);

// Places the interval as seen from the observation point, chooses the rule
// by distance and prepares the kernel context (placeInterval, then
// finishPlan).
IntegralPlan planPotentialIntegral(const ModelState& model, const ObservationPoint& obs,
                                   float fromPosition, float toPosition, int16_t sourceWire,
                                   int16_t columnPulse, int16_t sourceHalf, float imageSign);

// The same, placing the observation point first.
IntegralPlan planPotentialIntegral(const ModelState& model, float obsPosition,
                                   float fromPosition, float toPosition, int16_t sourceWire,
                                   int16_t columnPulse, int16_t sourceHalf, float imageSign);

// Runs the quadrature of a plan (node pairs in table order, far node first)
// and applies the factor and the length.
Potential integratePlan(const ModelState& model, IntegralPlan& plan);

// planPotentialIntegral followed by integratePlan.
Potential potentialIntegral(const ModelState& model, float obsPosition, float fromPosition,
                            float toPosition, int16_t sourceWire, int16_t columnPulse,
                            int16_t sourceHalf, float imageSign);

}  // namespace zantrix
