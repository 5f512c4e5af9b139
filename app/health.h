#pragma once
// The health check of a solution in the default arithmetic, and the check
// that results stayed within the range of the arithmetic's reals.
//
// After every solution in the default arithmetic the same structure is
// solved in the precise arithmetic: the shadow (app/precise_model.h), double
// precision with the static part of every close interval integrated
// exactly. Where the two disagree by more than the rounding of a sound
// structure can account for, the default arithmetic has failed the
// structure and the printed numbers would mislead: single precision fails
// a self cell of a thin wire far from the origin, or many short segments;
// the written quadrature of the static part fails thin wires (segments of
// some hundreds of radii or more) and wires closer than a segment.
//
// The rule, per voltage source: the input impedance of the default
// arithmetic Z and that of the shadow Zp are judged apart when
//
//     |Z - Zp| > max(1 ohm, 2 % of |Zp|),
//
// or when a current flows at the source in one arithmetic only. A scatterer
// has no input impedance, so its currents are judged: apart when the largest
// difference of a pulse current, max |I - Ip|, exceeds 2 % of the largest
// shadow current max |Ip|. Sound structures of the examples' kind stay
// inside either bound (their impedances agree to within an ohm).

#include <string>
#include <vector>

#include "core/model_state.h"

namespace zantrix {

struct HealthFinding {
    bool checked = false;  // both solutions exist and were compared
    bool sound = true;
    // One warning line (without "Warning: ") for each source or, for a
    // scatterer, for the currents, judged apart.
    std::vector<std::string> warnings;
    // The short code of those warnings (core/warning_codes.h).
    std::string code = "health";
};

// Compares the solution of `model` (default arithmetic, currents computed,
// before the current table replaces zero real parts) with that of `shadow`
// (the same structure and excitation solved in double precision).
HealthFinding judgeHealth(const ModelState& model, const PreciseModelState& shadow);

// One warning line (without "Warning: ") for each source whose voltage
// drives results beyond the range of the arithmetic's reals: a pulse
// current, the squared magnitude of the source's current or voltage, or the
// input power that is infinite or not a number. The impedance then prints as
// zero or undefined and the pattern has no field, with nothing else to say
// so. For a scatterer (a unit plane wave) the currents alone are judged.
// Reads the currents and, after the Source Data, inputPower.
template <typename Real>
std::vector<std::string> rangeWarnings(const BasicModelState<Real>& model);

}  // namespace zantrix
