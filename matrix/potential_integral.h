#pragma once
// The potential integral of the kernel along one straight piece of a source
// pulse, seen from one observation point.

#include <cstdint>

#include "run/model_state.h"

namespace zantrix {

struct Potential {
    float re = 0.0f;
    float im = 0.0f;
};

// Positions are in point units: n is point n of the point table, n + 0.5 the
// midpoint of points n and n + 1. Integrates from fromPosition over
// (toPosition - fromPosition) segments of sourceWire, along the half
// sourceHalf (1 or 2) of pulse columnPulse; imageSign is +1 for the direct
// pass and -1 for the ground image.
Potential potentialIntegral(const ModelState& model, float obsPosition, float fromPosition,
                            float toPosition, int16_t sourceWire, int16_t columnPulse,
                            int16_t sourceHalf, float imageSign);

}  // namespace zantrix
