#pragma once
// The structured model: one antenna or scatterer with its environment, its
// frequencies, its feeds, loads and networks, its pattern and its run
// options, as values the engine takes directly (app/engine.h) in the precise
// arithmetic. The answer file and a NEC deck both become a Model.
//
//     zantrix::Model m;
//     m.wires.push_back({.tag = 1, .segments = 20, .endOne = {0, 0, -0.25},
//                        .endTwo = {0, 0, 0.25}, .radius = 0.001});
//     m.frequenciesMhz = {299.8};
//     m.sources.push_back({.site = zantrix::Site::atPoint(0, 10), .volts = {1, 0}});
//     const zantrix::ModelResult r = zantrix::analyseModel(m);
//
// Wires are addressed by their index in Model::wires (0-based); their tag
// is only a name, reported back. A pulse is centred on a segment point of
// its wire: point 0 is end one, point `segments` end two, and a free end
// carries no pulse. Lengths are metres, angles degrees, frequencies MHz.

#include <complex>
#include <string>
#include <vector>

namespace zantrix {

struct Vector3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

// What a wire end is joined to. A junction is given at the end of the later
// wire; the touching end of the earlier wire stays Free.
struct WireEnd {
    enum class Join { Free, Wire, Ground };
    Join join = Join::Free;
    int wire = 0;         // Join::Wire: the earlier wire (index below this wire's)
    int touchingEnd = 1;  // Join::Wire: the end (1 or 2) of that wire this end meets
};

struct ModelWire {
    int tag = 0;  // a name for reports (a deck's tag); 0 when none
    int segments = 1;
    Vector3 endOne, endTwo;
    WireEnd joinOne, joinTwo;
    double radius = 0.0;
    // Siemens per metre; 0 is a perfect conductor.
    double conductivity = 0.0;
};

// Where a feed, a load or a network port sits: a pulse of the structure.
struct Site {
    enum class By {
        Pulse,     // the global pulse number (1-based), as the dialogue numbers pulses
        Point,     // segment point `point` of wire `wire`
        Position,  // the pulse nearest to `fraction` of the way along wire `wire`
    };
    By by = By::Point;
    int pulse = 0;
    int wire = 0;
    int point = 0;
    double fraction = 0.0;  // 0 at end one, 1 at end two

    static Site atPulse(int pulse) { return Site{By::Pulse, pulse, 0, 0, 0.0}; }
    static Site atPoint(int wire, int point) { return Site{By::Point, 0, wire, point, 0.0}; }
    static Site atPosition(int wire, double fraction) {
        return Site{By::Position, 0, wire, 0, fraction};
    }
};

// A delta-gap voltage source. The dialogue takes a source as a magnitude
// and a phase: polarSource (app/engine.h) keeps them beside the volts they
// form, so the report echoes them as typed and the written arithmetic forms
// its single-precision voltage from them as its dialogue does. Without them
// (polar false) the written arithmetic takes the magnitude and the phase of
// volts.
struct VoltageSource {
    Site site;
    std::complex<double> volts{1.0, 0.0};
    bool polar = false;
    double magnitude = 0.0;     // volts
    double phaseDegrees = 0.0;  // degrees
};

// A lumped load. Impedance: R + jX in ohms at every frequency. SeriesRLC and
// ParallelRLC: the elements evaluated at each frequency, a zero inductance
// or capacitance meaning that element is absent (a series circuit without a
// capacitor, a parallel one without a coil), a zero resistance in parallel
// meaning no resistor.
struct Load {
    enum class Kind { Impedance, SeriesRLC, ParallelRLC };
    Site site;
    Kind kind = Kind::Impedance;
    double resistance = 0.0;   // ohms
    double reactance = 0.0;    // ohms (Impedance)
    double inductance = 0.0;   // henries
    double capacitance = 0.0;  // farads
};

// A two-port between two sites. TransmissionLine: a lossless line of
// characteristic impedance `impedance` and physical length `length` (a
// length of 0 or less: the straight distance between the two pulses'
// centres), waves travelling at velocityFactor times the speed of light,
// `crossed` for a half twist; shunt admittances across each port. TwoPort:
// the short-circuit admittance parameters, y21 = y12.
struct Network {
    enum class Kind { TransmissionLine, TwoPort };
    Kind kind = Kind::TransmissionLine;
    Site one, two;
    double impedance = 50.0;  // ohms
    double length = 0.0;      // metres
    double velocityFactor = 1.0;
    bool crossed = false;
    std::complex<double> shuntOne{0.0, 0.0}, shuntTwo{0.0, 0.0};       // siemens
    std::complex<double> y11{0.0, 0.0}, y12{0.0, 0.0}, y22{0.0, 0.0};  // siemens
};

struct Environment {
    enum class Kind { FreeSpace, PerfectGround, RealGround };
    Kind kind = Kind::FreeSpace;
    // RealGround: the soil below z = 0.
    double relativePermittivity = 1.0;
    double conductivity = 0.0;  // siemens per metre
};

// The incoming plane wave of a scatterer: it arrives from (theta, phi), its
// electric field of 1 V/m at `polarisation` degrees, as the dialogue asks it.
struct PlaneWave {
    double theta = 0.0, phi = 0.0, polarisation = 0.0;
};

// count angles from start by step; a count below 1 is taken as 1.
struct AngleSpan {
    double start = 0.0;
    double step = 0.0;
    int count = 1;
};

struct PatternRequest {
    AngleSpan zenith, azimuth;
};

struct RunOptions {
    int threads = 0;         // 0: every processor
    double memoryBytes = 0;  // 0: the memory available
    bool printCurrents = true;
    // The radiation efficiency of every frequency (FrequencyResult::
    // efficiency): the pattern integrated over the sphere, about ten
    // patterns' work. Off, it is computed only where the report prints it
    // (a model with a loss of its own).
    bool efficiency = true;
    // Every wire's segments multiplied by refine, feeds and loads kept on
    // the same physical point (noted).
    int refine = 1;
};

struct Model {
    enum class Problem { Antenna, Scatterer };
    std::vector<std::string> comments;
    std::vector<ModelWire> wires;
    Environment environment;
    std::vector<double> frequenciesMhz;  // one analysis each, in order
    Problem problem = Problem::Antenna;
    std::vector<VoltageSource> sources;  // Antenna
    PlaneWave wave;                      // Scatterer
    std::vector<Load> loads;
    std::vector<Network> networks;
    std::vector<PatternRequest> patterns;  // each computed from the same currents
    RunOptions options;
};

}  // namespace zantrix
