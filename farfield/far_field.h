#pragma once
// The far field of the pulse currents in one direction, and the level and
// phase of one field component. Pure arithmetic: nothing here writes text,
// allocates or changes the model.
//
// Every stored quantity is rounded once to single precision from an
// extended-precision expression evaluated in the grouping written in the
// .cpp; the printed digits depend on that.

#include <cstdint>

#include "core/model_state.h"
#include "core/pattern_level.h"

namespace zantrix {

// The two field components of one direction, in the scale of the pattern
// (fieldConstant times the current moments; no 1/r).
template <typename Real>
struct BasicFarField {
    BasicComplex<Real> eTheta;
    BasicComplex<Real> ePhi;
};
using FarField = BasicFarField<float>;

// The level of one component (dB or dBsm) and its phase in degrees.
template <typename Real>
struct BasicComponentLevel {
    Real level = Real(0);
    Real phase = Real(0);
};
using ComponentLevel = BasicComponentLevel<float>;

// The level given to a component whose power does not exceed 1.0E-30, in
// the arithmetic's single precision.
constexpr float kLevelFloor = static_cast<float>(kNoFieldLevel);

// The element factor of a straight element: 2 sin(u a) / u, where the
// product u a is stored before the sine; for |u| <= 1.0E-7 the series form
// (2 - u^2 a^2 / 3) a, which tends to 2a and avoids 0/0.
template <typename Real>
Real elementFactor(Real u, Real a);

// What the far field needs of the model, gathered once for a whole pattern:
// per pass (the structure, then over ground its image), the pulses in their
// order with phase point and current, their elements with wire direction
// and weight, and the element factors the pass uses. Nothing here depends on
// the direction; a pattern builds one plan and evaluates it in every
// direction. The plan is a copy: changing the model afterwards does not
// change it. Tables are laid out by quantity, element i of a pass at index i
// of each.
class FarFieldPlan {
public:
    explicit FarFieldPlan(const ModelState& model);

    // How one direction component of an element enters its sums.
    enum class Term : uint8_t {
        kNone,     // not summed (the horizontal parts of a ground pulse)
        kZero,     // the component is a zero of either sign
        kGeneral,  // any other value
    };
    // The terms of one component over all elements of a pass.
    enum class Layout : uint8_t {
        kAllGeneral,  // every element kGeneral
        kNoGeneral,   // every element kZero or kNone
        kMixed,
    };
    static constexpr int kX = 0, kY = 1, kZ = 2;
    static constexpr int kMaxElements = 2 * kMaxPulses;
    static constexpr int kMaxFactors = 3 * kMaxWires;

    struct Pass {
        float imageSign = 1.0f;  // g: 1 for the structure, -1 for its image
        int pulseCount = 0;
        int elementCount = 0;
        int factorCount = 0;

        // Pulses: phase point, current, and their elements from firstElement
        // on (one for a ground pulse, else two: half 2, then half 1).
        float x[kMaxPulses], y[kMaxPulses], z[kMaxPulses];
        Complex current[kMaxPulses];
        int16_t firstElement[kMaxPulses + 1];  // element count at the end

        // Elements: the wire's direction cosines (component c in dir[c]),
        // the weight (-0.5, 0.5, or 1 for the whole element of a ground
        // pulse) and the element factor they use.
        float dir[3][kMaxElements];
        Term term[3][kMaxElements];
        Layout layout[3] = {Layout::kAllGeneral, Layout::kAllGeneral, Layout::kAllGeneral};
        float weight[kMaxElements];
        int16_t factor[kMaxElements];

        // Element factors, one per wire and weight: the wire's direction
        // cosines, the weight and a = L k / 2, stored.
        float factorDir[3][kMaxFactors];
        float factorWeight[kMaxFactors];
        float factorHalfLength[kMaxFactors];
    };

    float waveNumber = 0.0f;
    float degToRad = 0.0f;
    float fieldConstant = 0.0f;
    int passCount = 0;  // the model's environment: pass 1, then image passes
    Pass passes[2];     // the structure, and the image (every pass after the first)
};

// The far field in the direction (theta, phi), degrees, from the model's
// geometry (point and pulse tables, wire directions and segment lengths),
// waveNumber, environment (over ground the image pass with the ground-pulse
// rule), pulseCurrent, degToRad and fieldConstant. Accumulators start from
// zero on every call.
FarField farFieldAt(const ModelState& model, float theta, float phi);

// The same field from a plan of the model: the same bits as farFieldAt on
// the model the plan was made from.
FarField farFieldAt(const FarFieldPlan& plan, float theta, float phi);

// The fields in `count` directions: field[i] = farFieldAt(plan, theta[i],
// phi[i]), the same bits. Directions are evaluated kFarFieldGroup at a time,
// the rest one by one.
constexpr int kFarFieldGroup = 4;
void farFieldsAt(const FarFieldPlan& plan, const float* theta, const float* phi, int count,
                 FarField* field);

// The far field in the direction (theta, phi), degrees, as the method
// writes it: direction, then per pass and pulse the phase, the turned
// current and the element terms, summed in pulse and element order. In
// either arithmetic; for the default one it returns the bits of farFieldAt
// (the plan there is the same evaluation, arranged for speed).
template <typename Real>
BasicFarField<Real> farFieldWritten(const BasicModelState<Real>& model, Real theta, Real phi);

// fields[i] = farFieldWritten(model, theta[i], phi[i]) for i < count, from
// a plan gathered once (farfield/precise_far_field.h: the same sums, the
// sines and cosines of a direction taken together, within an ulp of the
// library's), the directions shared among up to model.threadCount threads
// when the work (directions times pulses) pays for them.
void farFieldsWritten(const PreciseModelState& model, const double* theta, const double* phi,
                      int count, BasicFarField<double>* fields);

// Level and phase of a component E under the normalisation patternNorm:
// P = (E.im^2 + E.re^2) patternNorm; level 4.343 ln P when P > 1.0E-30,
// otherwise kLevelFloor with phase 0. The phase is atan(E.im / E.re) in
// degrees, moved by signF(E.im) x 180 when E.re < 0, with these cases
// settled first: E.re = 0 gives -90 or 90 by the sign of E.im; E.re < 0 with
// E.im = 0 gives 180; a quotient beyond the single range gives +-90 by its
// sign, then the E.re < 0 correction.
// In either arithmetic.
template <typename Real>
BasicComponentLevel<Real> componentLevel(BasicComplex<Real> e, Real patternNorm, Real degToRad);

}  // namespace zantrix
