#pragma once
// The far field of the pulse currents in one direction, and the level and
// phase of one field component. Pure arithmetic: nothing here writes text,
// allocates or changes the model.
//
// Every stored quantity is rounded once to single precision from an
// extended-precision expression evaluated in the grouping written in the
// .cpp; the printed digits depend on that.

#include "run/model_state.h"

namespace zantrix {

// The two field components of one direction, in the scale of the pattern
// (fieldConstant times the current moments; no 1/r).
struct FarField {
    Complex eTheta;
    Complex ePhi;
};

// The level of one component (dB or dBsm) and its phase in degrees.
struct ComponentLevel {
    float level = 0.0f;
    float phase = 0.0f;
};

// The level given to a component whose power does not exceed 1.0E-30.
constexpr float kLevelFloor = -999.0f;

// The element factor of a straight element: 2 sin(u a) / u, where the
// product u a is stored before the sine; for |u| <= 1.0E-7 the series form
// (2 - u^2 a^2 / 3) a, which tends to 2a and avoids 0/0.
float elementFactor(float u, float a);

// The far field in the direction (theta, phi), degrees, from the model's
// geometry (point and pulse tables, wire directions and segment lengths),
// waveNumber, environment (over ground the image pass with the ground-pulse
// rule), pulseCurrent, degToRad and fieldConstant. Accumulators start from
// zero on every call.
FarField farFieldAt(const ModelState& model, float theta, float phi);

// Level and phase of a component E under the normalisation patternNorm:
// P = (E.im^2 + E.re^2) patternNorm; level 4.343 ln P when P > 1.0E-30,
// otherwise kLevelFloor with phase 0. The phase is atan(E.im / E.re) in
// degrees, moved by realSign(E.im) x 180 when E.re < 0, with these cases
// settled first: E.re = 0 gives -90 or 90 by the sign of E.im; E.re < 0 with
// E.im = 0 gives 180; a quotient beyond the single range gives +-90 by its
// sign, then the E.re < 0 correction.
ComponentLevel componentLevel(Complex e, float patternNorm, float degToRad);

}  // namespace zantrix
