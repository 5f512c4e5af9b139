#pragma once
// Program control: the frequency and the environment of an analysis pass,
// the quantities derived from the frequency, and the "Program Control Data"
// section of the report.

#include <string>
#include <vector>

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Sets matrixSolved to 0, reads frequencyMhz and environment (1 or 2, asked
// again otherwise; refused with environmentFault), sets waveNumber,
// halfWaveNumberSquared and matrixScale, writes the program control section
// to OUTPUT and then the wavelengthWarnings.
void runProgramControl(ModelState& model, Dialogue& dialogue);

// Why the typed structure (wireEndZ, wireEndConnection) does not fit the
// environment (1 free space, 2 perfect ground); empty when it fits. Perfect
// ground fills z < 0, so no wire end may lie below z = 0; free space has no
// ground for a wire end to be joined to.
std::string environmentFault(const ModelState& model, int environment);

// A warning for every wire whose segments are longer than 0.1 or shorter than
// 0.001 wavelength (metres): the pulses then follow the current poorly, or the
// kernel is evaluated where it loses its accuracy.
std::vector<std::string> wavelengthWarnings(const ModelState& model, float wavelength);

}  // namespace zantrix
