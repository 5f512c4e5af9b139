#pragma once
// The analysis as a library: one pass of the program on a structured model
// (app/model.h) or an answer file, with its results returned as values
// instead of written to OUTPUT.
//
//     zantrix::Model m;
//     m.wires.push_back({.segments = 10, .endOne = {0, 0, -0.25},
//                        .endTwo = {0, 0, 0.25}, .radius = 0.001});
//     m.frequenciesMhz = {299.8};
//     m.sources.push_back(zantrix::polarSource(zantrix::Site::atPulse(5), 1, 0));
//     const zantrix::AnalysisResult result = zantrix::analyse(m);
//     if (!result.ok) std::cerr << result.error << "\n";
//     else std::cout << result.sources[0].impedanceRe << "\n";
//
// By default a pass computes the precise arithmetic, as `zantrix --precise`
// prints it: the engine (app/engine.h) analyses the model, with no dialogue.
// analyse(model, Arithmetic::Written) gives the written arithmetic's values,
// as `zantrix` prints them, with the health check of that arithmetic
// against the precise one: the default model filled directly by the
// dialogue's own steps from the model's values taken to single precision
// (its wires taken and segmented, the pulse table completed, program
// control, the excitation, the output options and the loads, each refused
// in the dialogue's words), asking nothing and writing nothing. Either way
// every value is the one the program would print for the same answers:
// formatted with the report's fixed-point fields it gives the report's
// digits.
// Each call works on a model of its own; calls on different threads run
// independently.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/engine.h"
#include "app/model.h"
#include "core/arithmetic.h"
#include "core/outcome.h"

namespace zantrix {

// The model of the first pass of an answer file, read through the
// program's own readers with a silent console ("Change geometry" answered
// "Y" starts the geometry again, as in the program): the wires with their
// connection numbers as joins (wire k as index k - 1), the sources
// (polarSource) and the loads (R + jX) By::Pulse, the wires' conductivity
// on every wire, its frequency, and its pattern when asked for. An answer
// that cannot be read, the end of the file before the pass is complete, or
// an answer the program would refuse ends the reading: ok is false and error
// holds the program's error report or refusal text (a refusal even where the
// file goes on to correct the answer).
struct ModelOrError : Outcome {
    Model model;
    // The short code (core/warning_codes.h) of every warning the reading
    // gave, in order: those of the typed forms (a radius without a decimal
    // point, a lower-case yes or no), which a model cannot show, and those
    // of the geometry and the file's frequency.
    std::vector<std::string> warningCodes;
    // The point of each source's pulse (x, y, z in metres, as the geometry
    // table prints it), in the order of model.sources.
    std::vector<std::array<float, 3>> sourcePoints;
};
// In the precise arithmetic, the default, the file is read without the
// written capacities, as `zantrix --precise` reads it (and without the
// warning about coordinates too large for single precision); with
// Arithmetic::Written as `zantrix` reads it.
ModelOrError readAnswerFile(std::string_view answers, Arithmetic arithmetic = Arithmetic::Precise);

// One Source Data block.
struct SourceResult {
    int pulse = 0;
    double voltageRe = 0, voltageIm = 0;  // volts
    double currentRe = 0, currentIm = 0;  // amperes
    // False when no current flows at the source: the report then says the
    // impedance is undefined, and the impedance here is 0.
    bool impedanceDefined = false;
    double impedanceRe = 0, impedanceIm = 0;  // ohms
    // The input power summed over the sources up to and including this one,
    // as the block prints it (watts).
    double power = 0;
};

// One row of the pattern (gain in dB, or radar cross section in dBsm) with
// the phases in degrees. total, which the report does not print, is the
// total level of the two (totalLevelDb of core/pattern_level.h): their power
// sum when both have a field, the level of the one that has, kNoFieldLevel
// when neither has.
struct PatternRow {
    double zenith = 0, azimuth = 0;
    double vertical = 0, horizontal = 0, total = 0;
    double verticalPhase = 0, horizontalPhase = 0;
};

// The check of the soundness of the solution (app/health.h). In the default
// arithmetic the same pass is solved again in double precision and the two
// compared: checked is true once they were (false when the double-precision
// matrix alone is singular), sound false when the input impedance of a source
// moves by more than max(1 ohm, 2 %) or, for a scatterer, a pulse current by
// more than 2 % of the largest. Results beyond the range of the arithmetic's
// reals are unsound in either arithmetic (checked true). message holds the
// warnings of the check that the program prints after the Source Data,
// without "Warning: ", joined by "; "; empty when sound. (The warnings about
// the geometry and the segment lengths that the dialogue prints are not
// carried here; AnalysisResult::warningCodes has the codes of all of them.)
struct HealthResult {
    bool checked = false;
    bool sound = true;
    std::string message;
};

// Not ok when the input was refused: error holds the refusal text (for
// example a pulse outside the structure). A singular matrix is a result,
// not an error.
struct AnalysisResult : Outcome {
    // The loaded matrix has no inverse: nothing below is filled.
    bool singularMatrix = false;
    std::vector<SourceResult> sources;  // antenna
    double inputPower = 0;              // watts; 0 for a scatterer
    // The current of every pulse, (re, im) in amperes, as the current table
    // prints it (a zero real part replaced when the table is printed).
    std::vector<std::pair<double, double>> pulseCurrents;
    bool radarCrossSection = false;  // the pattern is in dBsm (a scatterer)
    // With the pattern asked for, an antenna fed no power has no gain: the
    // report says so, and the pattern here is empty.
    bool gainUndefined = false;
    // The rows in the report's order, all held in memory: zenith count times
    // azimuth count rows (the counts may reach 32767 each, as in the
    // dialogue; memory runs out long before that).
    std::vector<PatternRow> pattern;
    HealthResult health;
    // The short code (core/warning_codes.h) of every warning the pass gave,
    // in order: the geometry, the segments against the wavelength, a
    // structure too long for the frequency, and the checks of the solution
    // (one code for each of health.message's warnings).
    std::vector<std::string> warningCodes;
};

// One pass of `model`, which has one frequency (analyseModel of
// app/engine.h takes several); its options give the threads and the memory
// of the precise arithmetic. In the precise arithmetic the pass is the
// engine's; a refused model gives every reason, one "Refused: " line each.
// In the written arithmetic the model holds what the dialogue can type:
// loads as R + jX, perfect conductors, at most one pattern, no networks and
// no refinement, its reals taken to single precision and its counts within
// the written capacities; a site by wire and point or by position is taken
// at the pulse the engine places it on (placeSite). The first refusal the
// dialogue would give ends the pass, which runs on one thread.
AnalysisResult analyse(const Model& model, Arithmetic arithmetic = Arithmetic::Precise);

// The result of the engine at its frequency number `frequency` (0-based) in
// the interface's terms: its Source Data values (power the running sum),
// the currents, its first pattern, and the warning codes of the structure
// and of that frequency, the range warnings of the solution in health.
AnalysisResult analysisResultOf(const ModelResult& model, size_t frequency = 0);

}  // namespace zantrix
