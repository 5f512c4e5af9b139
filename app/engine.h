#pragma once
// The engine: a Model (app/model.h) analysed in the precise arithmetic at
// each of its frequencies, with its results as values, and the program's
// report of those analyses.

#include <complex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/model.h"
#include "core/dialogue.h"
#include "core/model_state.h"
#include "core/outcome.h"
#include "core/pattern_level.h"

namespace zantrix {

// Where a site of the model came to lie: its pulse, the wire and segment
// point that pulse is centred on, and the distance in metres from the asked
// position to that point (0 unless asked By::Position).
struct PlacedSite {
    int pulse = 0;
    int wire = 0;
    int point = 0;
    double shift = 0.0;
};

struct FeedResult {
    PlacedSite site;
    std::complex<double> voltage, current;  // volts, amperes
    bool impedanceDefined = false;          // false when no current flows
    std::complex<double> impedance;         // ohms
    double power = 0.0;                     // watts, this source's share
    // The input power summed over the sources up to and including this one,
    // as its Source Data block prints it (watts); power is its step.
    double powerSum = 0.0;
};

// One direction of a pattern. (Named apart from the report's own
// PatternPoint of farfield/pattern.h, which holds the arithmetic's reals.)
struct PatternSample {
    double zenith = 0.0, azimuth = 0.0;
    // Gain in dBi (or radar cross section in dBsm); kNoFieldLevel where
    // that component has no field. total is their power sum (totalLevelDb).
    double vertical = kNoFieldLevel, horizontal = kNoFieldLevel, total = kNoFieldLevel;
    double verticalPhase = 0.0, horizontalPhase = 0.0;
};

struct FrequencyResult {
    double frequencyMhz = 0.0;
    bool singularMatrix = false;  // nothing below is filled
    std::vector<FeedResult> sources;
    double inputPower = 0.0;  // watts
    // The radiated over the input power, the pattern integrated over the
    // sphere or, over ground, the upper half-space (farfield/pattern.h's
    // radiationEfficiency); negative for a scatterer or no input power, and
    // where it was not computed (RunOptions::efficiency).
    double efficiency = -1.0;
    // The current of every pulse (amperes), with its place.
    std::vector<std::complex<double>> pulseCurrents;
    // The impedance each load applied at this frequency (ohms), in the order
    // of Model::loads.
    std::vector<std::complex<double>> loadImpedances;
    bool gainUndefined = false;                        // an antenna fed no power
    std::vector<std::vector<PatternSample>> patterns;  // in the order of Model::patterns
    // Warnings of this frequency, without "Warning: ", and their short codes.
    std::vector<std::string> warnings;
    std::vector<std::string> warningCodes;
};

// Not ok when the model was refused: error holds every reason, one line
// each, beginning "Refused: ".
struct ModelResult : Outcome {
    // Where each pulse lies (pulse k at index k - 1), and where each source,
    // load and network port came to lie.
    std::vector<PlacedSite> pulses;
    std::vector<PlacedSite> sourceSites, loadSites;
    std::vector<std::pair<PlacedSite, PlacedSite>> networkSites;
    // What the engine changed (a position taken to the nearest pulse, the
    // refinement), one sentence each.
    std::vector<std::string> notes;
    // Warnings of the structure itself, at every frequency (a radius thinner
    // than any wire, the geometry's checks), without "Warning: ", and their
    // short codes; each frequency adds its own.
    std::vector<std::string> warnings;
    std::vector<std::string> warningCodes;
    std::vector<FrequencyResult> frequencies;
    // The model is a scatterer: its patterns are radar cross sections.
    bool radarCrossSection = false;
};

ModelResult analyseModel(const Model& model);

// The join a connection number c of the wire dialogue names at end `end`
// (1 or 2) of wire `number` (1-based): 0 free, -number the ground, +-k an
// end of wire k (index k - 1): at end one +k is k's end two and -k its end
// one, at end two +k is k's end one and -k its end two.
WireEnd joinOfConnection(int c, int end, int number);

// The environment of the dialogue's code: 2 a perfect ground, 3 a real
// ground of `ground`'s constants, any other code free space.
Environment environmentOf(int code, const GroundConstants& ground);

// The connection number the wire dialogue types for `join` at end `end` (1
// or 2) of wire `number` (1-based): joinOfConnection's inverse for a join to
// an earlier wire, the ground or nothing.
int connectionOf(const WireEnd& join, int end, int number);

// The voltage of a source of the given magnitude (volts) and phase
// (degrees) as the precise arithmetic forms it.
std::complex<double> sourceVoltsOf(double magnitude, double phaseDegrees);

// A source at `site` of the given magnitude (volts) and phase (degrees), as
// the dialogue takes it: its volts formed by sourceVoltsOf, the two kept.
VoltageSource polarSource(const Site& site, double magnitude, double phaseDegrees);

// The pulses of the structure of `model` as it is segmented (before any
// refinement): on each wire one per segment point, less one per free end.
long pulsesOf(const Model& model);

// Where `site` lies on the structure of `model` as it is segmented (before
// any refinement), as the engine places it: ok false, with the reason in
// error (the words the engine refuses with, after "Refused: "), when it
// lies nowhere.
struct SitePlacement : Outcome {
    PlacedSite site;
};
SitePlacement placeSite(const Model& model, const Site& site);

// The model of the pass the dialogue's single-precision model holds: its
// wires as typed, its frequency and environment, its excitation (sources
// By::Pulse), its loads as typed (before the scaling of a load on a ground
// pulse), its pattern and its resources.
Model modelOfDialogue(const ModelState& typed);

// The engine's steps on a double-precision model the caller keeps, for the
// program's own dialogue in the precise arithmetic, whose "Change
// Excitation" reuses the factors of the matrix:
//
// The structure of `model` segmented into `state` and its matrix at
// frequency number `frequency` (0-based) assembled, loaded and factored
// there. ok is false, with every reason in error, when the model is
// refused; singular when the loaded matrix has no factors.
struct MatrixStep : Outcome {
    bool singular = false;
};
MatrixStep solveModelMatrix(const Model& model, size_t frequency, PreciseModelState& state);

// The excitation and the output options of `model` (the same structure)
// on the factors `state` holds, the pulse currents and the input power.
// The matrix, the structure and the loads in `state` are left as they are.
// False, with nothing done, when the model is refused.
bool exciteModel(const Model& model, PreciseModelState& state);

// The program's report (as `zantrix --precise` writes OUTPUT) of the model
// at every frequency, in order, the pulses named by wire and segment point:
// the records of the dialogue that would have typed the structure (the
// values as its single-precision fields hold them: a load at each frequency
// as its resistance and reactance there, a source as its magnitude and
// phase), then for each frequency the pass of its program control, and for
// each pattern after the first a pass of "Change Pattern". A refused model
// writes its refusal lines and nothing else. Returns the result it reported.
ModelResult reportModel(const Model& model, std::ostream& report);
// The same with the clock of its date and time stamps.
ModelResult reportModel(const Model& model, std::ostream& report, const Clock& clock);

}  // namespace zantrix
