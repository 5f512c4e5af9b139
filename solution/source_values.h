#pragma once
// The values of a solution beyond the currents: the Source Data of each
// voltage source, the input power that the pattern normalises by, and the
// replacement of zero real parts in the currents. Written once for both
// arithmetics.

#include <cstdint>

#include "core/arithmetic.h"
#include "core/model_state.h"

namespace zantrix {

// The values of one Source Data block.
template <typename Real>
struct BasicSourceData {
    int16_t pulse = 0;
    BasicComplex<Real> voltage;
    BasicComplex<Real> current;
    // False when the squared magnitude of the current is 0 as stored: the
    // impedance is then undefined and left at 0.
    bool currentFlows = false;
    BasicComplex<Real> impedance;  // V / I, ohms
    // The input power summed over the sources up to and including this one,
    // as its block prints it (watts).
    Real powerSum = Real(0);
};
using SourceData = BasicSourceData<float>;

// Source s of an antenna, given the power sum of the sources before it.
// Reads sourcePulse, sourceVoltage and pulseCurrent. A source on a
// network's port (the precise arithmetic) lies across the gap and the port
// together: its current is the pulse current plus the current into the
// networks there.
template <typename Real>
BasicSourceData<Real> sourceData(const BasicModelState<Real>& model, int s, Real powerBefore);

// Runs right after computeCurrents, for both problem kinds: sets inputPower,
// 0 for a scatterer, otherwise the running sum over the sources of the power
// each delivers (the powerSum of the last source).
template <typename Real>
void computeInputPower(BasicModelState<Real>& model);

// The real part a zero real part of a current is replaced by.
constexpr Literal kZeroRealPartStandIn = ZK(1.0E-10);

// Replaces every real part of pulseCurrent that is exactly 0 by
// kZeroRealPartStandIn, for good, so that the phase quotient is defined in the
// current table and in the pattern. The driver runs it after the current
// table, on the passes that print the table.
template <typename Real>
void replaceZeroRealParts(BasicModelState<Real>& model);

}  // namespace zantrix
