#pragma once
// Program control: the frequency and the environment of an analysis pass,
// the quantities derived from the frequency, and the "Program Control Data"
// section of the report.

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "core/arithmetic.h"
#include "core/dialogue.h"
#include "core/model_state.h"
#include "core/warning_codes.h"

namespace zantrix {

// Sets matrixSolved to 0, reads frequencyMhz and environment (1 or 2, asked
// again otherwise; refused with environmentFault), sets waveNumber,
// halfWaveNumberSquared and matrixScale, writes the program control section
// to OUTPUT and then the wavelengthWarnings. In the precise arithmetic
// (preciseArithmetic(dialogue)) the environment may also be 3, a real
// ground: its relative permittivity and conductivity are then asked on one
// line, echoed in OUTPUT, and realGroundWarnings follow; the default
// arithmetic refuses 3, naming --precise.
void runProgramControl(ModelState& model, Dialogue& dialogue);

// The steps of program control, for whatever else fills the model (the same
// rules, the same words): the refusal of a frequency (MHz; empty when it is
// taken); the frequency taken, with its wave quantities (frequencyMhz,
// waveNumber, halfWaveNumberSquared, matrixScale), returning its wavelength;
// whether the environment question takes a code (1, 2, and 3 in the precise
// arithmetic), any other code asked again without a refusal; and the
// refusal of an environment code the question takes (3 in the default
// arithmetic, or a structure that does not fit it: environmentFault).
std::string frequencyFault(const ModelState& model, float frequency);
float takeFrequency(ModelState& model, float frequency);
bool environmentCodeTaken(int environment, bool precise);
std::string environmentAnswerFault(const ModelState& model, int environment, bool precise);

// The program control section of OUTPUT as runProgramControl writes it: its
// title with the frequency and wavelength, then (once the environment is
// taken) the environment line.
void reportFrequency(Report& report, float frequencyMhz, float wavelength);
// Over a real ground (3) the environment line is followed by the line of
// the ground's constants.
void reportEnvironment(Report& report, int16_t environment,
                       const GroundConstants& ground = GroundConstants{});

// The quantities derived from a frequency (MHz), in either arithmetic.
template <typename Real>
struct WaveQuantities {
    Real wavelength;             // 299.8 / frequency, metres
    Real waveNumber;             // 2 pi / wavelength
    Real halfWaveNumberSquared;  // waveNumber^2 / 2
    // wavelength x 4.7778335 in the default arithmetic. The precise one
    // takes wavelength x eta0 / (8 pi^2), eta0 / (4 pi) being the far
    // field's constant 29.979221: the written 4.7778335 stands for an
    // impedance of free space 0.136 % above the one the far field radiates
    // into, so that a lossless antenna radiated 0.9986 of its input power
    // and every impedance was 0.136 % high.
    Real matrixScale;
};
template <typename Real>
WaveQuantities<Real> waveQuantities(Real pi, Real frequencyMhz) {
    using W = Wide<Real>;
    WaveQuantities<Real> q;
    q.wavelength = S(W(ZK(299.8)) / W(frequencyMhz));
    q.waveNumber = S((W(pi) * W(ZK(2.0))) / W(q.wavelength));
    q.halfWaveNumberSquared = S((W(q.waveNumber) * W(q.waveNumber)) / W(ZK(2.0)));
    if constexpr (std::is_same_v<Real, double>)
        q.matrixScale = S(W(q.wavelength) * (W(ZK(29.979221)) / (W(pi) * W(ZK(2.0)))));
    else
        q.matrixScale = S(W(q.wavelength) * W(ZK(4.7778335)));
    return q;
}

// Whether the quantities of a frequency are all finite: a frequency so far
// out of range that one overflows would carry infinities into the matrix.
template <typename Real>
bool waveQuantitiesFinite(const WaveQuantities<Real>& q) {
    return std::isfinite(q.wavelength) && std::isfinite(q.halfWaveNumberSquared) &&
           std::isfinite(q.matrixScale);
}

// Why the typed structure (wireEndZ, wireEndConnection) does not fit the
// environment (1 free space, 2 perfect ground, 3 real ground); empty when it
// fits. A ground fills z < 0, so no wire end may lie below z = 0; free space
// has no ground for a wire end to be joined to.
std::string environmentFault(const ModelState& model, int environment);

// The warnings of the structure against the wavelength (metres), in order:
// - a structure more than kKilohertzSpan wavelengths across (the largest
//   distance between two wire ends) that would be at least kKilohertzFloor
//   wavelength across at a thousandth of the frequency: the frequency was
//   probably typed in kHz, and the warning names the MHz value meant;
// - every wire whose segments are longer than 0.1 or shorter than 0.001
//   wavelength: the pulses then follow the current poorly, or the kernel is
//   evaluated where it loses its accuracy.
std::vector<CodedWarning> wavelengthWarnings(const ModelState& model, float wavelength);

// The warnings of a structure over a real ground (environment 3), wire by
// wire: a wire joined to the ground (its ground pulse is taken as a perfect
// contact, so the resistance of the radials or rod must be a load), and a
// wire whose lowest end comes within kLowOverGround wavelength of the
// ground, where the reflection-coefficient approximation is poor.
std::vector<CodedWarning> realGroundWarnings(const ModelState& model, float wavelength);
constexpr float kLowOverGround = 0.1f;

constexpr double kKilohertzSpan = 10.0;
constexpr double kKilohertzFloor = 0.05;

}  // namespace zantrix
