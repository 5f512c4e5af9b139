#pragma once
// Program control: the frequency and the environment of an analysis pass,
// the quantities derived from the frequency, and the "Program Control Data"
// section of the report.

#include "core/arithmetic.h"
#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Sets matrixSolved to 0, reads frequencyMhz and environment (1 or 2, asked
// again otherwise), sets waveNumber, halfWaveNumberSquared and matrixScale
// and writes the program control section to OUTPUT.
void runProgramControl(ModelState& model, Dialogue& dialogue);

// The quantities derived from a frequency (MHz), in either arithmetic.
template <typename Real>
struct WaveQuantities {
    Real wavelength;             // 299.8 / frequency, metres
    Real waveNumber;             // 2 pi / wavelength
    Real halfWaveNumberSquared;  // waveNumber^2 / 2
    Real matrixScale;            // wavelength x 4.7778335
};
template <typename Real>
WaveQuantities<Real> waveQuantities(Real pi, Real frequencyMhz) {
    using W = Wide<Real>;
    WaveQuantities<Real> q;
    q.wavelength = S(W(ZK(299.8)) / W(frequencyMhz));
    q.waveNumber = S((W(pi) * W(ZK(2.0))) / W(q.wavelength));
    q.halfWaveNumberSquared = S((W(q.waveNumber) * W(q.waveNumber)) / W(ZK(2.0)));
    q.matrixScale = S(W(q.wavelength) * W(ZK(4.7778335)));
    return q;
}

}  // namespace zantrix
