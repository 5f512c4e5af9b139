#pragma once
// The wire dialogue: the number of wires and, for every wire, its segments,
// end coordinates, end connections and radius, each answer echoed into OUTPUT.

#include "run/dialogue.h"
#include "run/model_state.h"

namespace zantrix {

// Reads the whole geometry anew: sets wireCount and wireRadius, resets
// pulseCount to 0 and calls segmentWire for every wire once its last answer
// is read. Answers beyond the capacities of the tables are refused and the
// question asked again.
void readGeometry(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
