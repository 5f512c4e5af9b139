#pragma once
// Checks of a typed geometry that make sense of it beyond the capacities: the
// ends a junction joins must meet, a ground connection needs an end on the
// ground, and warnings of structures the method models poorly.
//
// All of them read the wires as typed (wireEndX/Y/Z, wireEndConnection,
// wireRadius, segmentLength of the wires checked so far); none changes the
// model. Distances are evaluated in double precision: these are judgements
// of the input, not steps of the method.

#include <string>
#include <vector>

#include "core/model_state.h"
#include "core/warning_codes.h"
#include "geometry/segmentation.h"

namespace zantrix {

// A junction may be a thousandth of a segment of the joined wire away from
// the end it names, no more.
constexpr double kJunctionTolerance = 0.001;

// The fault of connection c typed at end `end` (1 or 2) of wire `wire`, at
// point p, against the ends of the earlier wires; empty when it is sound. A
// connection +-k (k < wire) must name an end of wire k that lies within
// kJunctionTolerance segments of wire k from p: at end one, +k is wire k's end
// two and -k its end one; at end two, +k is wire k's end one and -k its end
// two. The ground connection -wire needs p on the ground, z = 0 exactly, and
// no wire end typed so far below it (see belowGroundFault).
std::string connectionFault(const ModelState& model, int wire, int end, int c, const Point3& p);

// A structure joined to the ground needs perfect ground, which fills z < 0,
// so that neither environment would fit a structure joined to the ground
// with an end below it. The fault of end point p of wire `wire` typed below
// z = 0 while an earlier wire, or the wire's own end one (endOneConnection,
// 0 when p is end one), is joined to the ground; empty when sound.
std::string belowGroundFault(const ModelState& model, int wire, const Point3& p,
                             int endOneConnection);

// Warnings of the geometry alone (the wires 1 to wireCount, segmented), one
// message each, in this order:
// - a wire whose segments are shorter than twice its radius (with, when the
//   radius is larger than a segment, the value to type for that number of
//   millimetres);
// - two wires with points closer than the larger radius, other than where
//   they meet at a joined end;
// - coordinates so large that the spacing of single precision there exceeds
//   a hundredth of the smallest radius of the wires that reach them (only
//   when pointsInSinglePrecision: the run keeps its points in single
//   precision).
std::vector<CodedWarning> geometryWarnings(const ModelState& model,
                                           bool pointsInSinglePrecision = true);

}  // namespace zantrix
