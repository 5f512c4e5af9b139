#pragma once
// Segmentation of one wire into equal segments: direction cosines, segment
// length, the wire's points in the point table (with an extension point beyond
// each connected end) and its pulses in the pulse table.

#include <cstdint>

#include "core/model_state.h"

namespace zantrix {

// Segments wire `wire` (numbered from 1, in typing order) with `segmentCount`
// segments from endOne to endTwo. A connection number is 0 (free end), +-k for
// an earlier wire k, or -wire (joined to its own image in the ground). Reads
// pulseCount and the segment length and direction of connected earlier wires;
// writes wireDirX/Y/Z(wire), segmentLength(wire), the wire's points and pulses
// and the new pulseCount, and keeps the wire as typed (wireEndOne,
// wireEndTwo, wireSegments and the connections) for the other arithmetic.
// The caller has checked the input against the capacities and the wire
// rules. Written once for both arithmetics.
template <typename Real>
void segmentWire(BasicModelState<Real>& model, int16_t wire, int16_t segmentCount,
                 const BasicPoint3<Real>& endOne, int16_t endOneConnection,
                 const BasicPoint3<Real>& endTwo, int16_t endTwoConnection);

// Completes the pulse table once the geometry table is written: a free half
// (wire number 0) takes the other half's wire number, which every later step
// relies on. Runs once per geometry; a complete table is left as it is.
template <typename Real>
void completePulseTable(BasicModelState<Real>& model);

}  // namespace zantrix
