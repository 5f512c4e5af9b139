#pragma once
// The excitation: antenna with lumped voltage sources, or scatterer lit by a
// plane wave of 1 V/m, whose right-hand side is computed pulse by pulse.

#include <string>

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// The antenna/scatterer question (asked again until the first character of
// the answer is "A" or "S"), the report lines of the kind, then
// readVoltageSources or buildPlaneWaveExcitation. Sets problemKind. The entry
// point of a "Change Excitation" pass.
void askProblemKind(ModelState& model, Dialogue& dialogue);

// The records of the excitation in OUTPUT as the dialogue writes them: the
// line of the problem kind ('A' or 'S') after a blank record, the number of
// sources after a blank record and each source's line, and the scatterer's
// angles of incidence and polarisation.
void reportProblemKind(Report& report, char kind);
void echoVoltageSourceCount(Report& report, int16_t count);
void echoVoltageSource(Report& report, int16_t pulse, float magnitude, float phase);
void echoIncidence(Report& report, float theta, float phi);
void echoPolarisation(Report& report, float angle);

// The antenna dialogue: sourceCount, and sourcePulse and sourceVoltage of
// every source, each echoed to OUTPUT. Refused on the console and asked
// again, with nothing written to OUTPUT: more than 72 excitations, any
// excitation on a structure without pulses, and a source pulse outside
// 1..pulseCount (that source's line is asked again). A count below 1 means no
// sources. Reads pulseCount and degToRad.
void readVoltageSources(ModelState& model, Dialogue& dialogue);

// The refusal of a number of sources (empty when taken), and source i
// (1-based) taken as the dialogue takes its line: its pulse, magnitude,
// phase and voltage.
std::string sourceCountFault(const ModelState& model, int count);
void takeVoltageSource(ModelState& model, int i, const SourceSpec& source);

// The scatterer dialogue: incidenceTheta, incidencePhi and polarisationAngle,
// echoed to OUTPUT, then the right-hand side of computePlaneWaveRightHandSide.
void buildPlaneWaveExcitation(ModelState& model, Dialogue& dialogue);

// The plane-wave right-hand side, without any dialogue: sets sourceCount to
// pulseCount, source i on pulse i, and sourceVoltage(i) to the incident field
// along pulse i times its phase at the pulse centre, summed over the direct
// wave and, when environment is 2, the wave reflected by the ground. Reads the
// angles, degToRad, waveNumber, environment and the geometry (pulse table,
// point table, segment lengths and directions).
template <typename Real>
void computePlaneWaveRightHandSide(BasicModelState<Real>& model);

// Whether a plane wave of incidence angle theta (degrees, the dialogue's
// angle: the wave travels along (sin theta cos phi, sin theta sin phi,
// cos theta)) travels upward, away from the ground: over a real ground such
// a wave is refused with upwardWaveRefusal's reason.
bool waveLeavesGround(double thetaDegrees);
std::string upwardWaveRefusal();

// The voltage of a source of the given magnitude (volts) and phase
// (degrees), in either arithmetic.
template <typename Real>
BasicComplex<Real> sourceVoltageOf(Real magnitude, Real phase, Real degToRad);

}  // namespace zantrix
