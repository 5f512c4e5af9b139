#pragma once
// The values of a solution beyond the currents: the Source Data of each
// voltage source, the input power that the pattern normalises by, and the
// replacement of zero real parts in the currents.

#include <cstdint>

#include "core/model_state.h"

namespace zantrix {

// The values of one Source Data block.
struct SourceData {
    int16_t pulse = 0;
    Complex voltage;
    Complex current;
    // False when the squared magnitude of the current is 0 in single
    // precision: the impedance is then undefined and left at 0.
    bool currentFlows = false;
    Complex impedance;  // V / I, ohms
    // The input power summed over the sources up to and including this one,
    // as its block prints it (watts).
    float powerSum = 0.0f;
};

// Source s of an antenna, given the power sum of the sources before it.
// Reads sourcePulse, sourceVoltage and pulseCurrent.
SourceData sourceData(const ModelState& model, int s, float powerBefore);

// Runs right after computeCurrents, for both problem kinds: sets inputPower,
// 0 for a scatterer, otherwise the running sum over the sources of the power
// each delivers (the powerSum of the last source).
void computeInputPower(ModelState& model);

// The real part a zero real part of a current is replaced by.
constexpr float kZeroRealPartStandIn = 1.0E-10f;

// Replaces every real part of pulseCurrent that is exactly 0 by
// kZeroRealPartStandIn, for good, so that the phase quotient is defined in the
// current table and in the pattern. The driver runs it after the current
// table, on the passes that print the table.
void replaceZeroRealParts(ModelState& model);

}  // namespace zantrix
