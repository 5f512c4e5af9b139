#pragma once
// The excitation: antenna with lumped voltage sources, or scatterer lit by a
// plane wave of 1 V/m, whose right-hand side is computed pulse by pulse.

#include "run/dialogue.h"
#include "run/model_state.h"

namespace zantrix {

// The antenna/scatterer question (asked again until "A" or "S"), then
// readVoltageSources or buildPlaneWaveExcitation. The entry point of a
// "Change Excitation" pass.
void askProblemKind(ModelState& model, Dialogue& dialogue);

// The antenna dialogue: sourceCount, and sourcePulse and sourceVoltage of
// every source.
void readVoltageSources(ModelState& model, Dialogue& dialogue);

// The scatterer dialogue: incidence and polarisation angles, and one source
// per pulse whose voltage is the incident field integrated along the pulse.
void buildPlaneWaveExcitation(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
