#pragma once
// The "Antenna Geometry" table, one row per pulse, on the console and in
// OUTPUT; it also completes the pulse table (a free half, still 0, receives
// the other half's wire number), which every later step relies on.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

void reportGeometry(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
