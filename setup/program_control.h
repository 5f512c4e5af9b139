#pragma once
// Program control: the frequency and the environment of an analysis pass,
// the quantities derived from the frequency, and the "Program Control Data"
// section of the report.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Sets matrixSolved to 0, reads frequencyMhz and environment (1 or 2, asked
// again otherwise), sets waveNumber, halfWaveNumberSquared and matrixScale
// and writes the program control section to OUTPUT.
void runProgramControl(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
