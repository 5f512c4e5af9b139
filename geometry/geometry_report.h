#pragma once
// The "Antenna Geometry" table, one row per pulse, on the console and in
// OUTPUT. It runs on the pulse table as the segmentation leaves it, before
// completePulseTable, and shows a free half as wire 0.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

void reportGeometry(const ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
