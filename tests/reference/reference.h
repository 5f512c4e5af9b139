#pragma once
// A second, independent evaluation of the method of moments, written from the
// method's description alone, that checks the program's arithmetic bit for
// bit. It shares no code with the program: its own tables, its own rounding
// helpers, its own loops.
//
// The arithmetic: every stored real is a float; every right-hand side is
// evaluated in long double (the x87 extended format) in the grouping written,
// left to right, and rounded to float once when it is stored; the intrinsics
// take a float and return a float rounded once from the long double function.
// In this file E(x) widens, F(x) rounds, and no float is ever multiplied or
// added to another float without E.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace crossref {

using Ext = long double;

// The program's written capacities (26 wires, 125 points, 72 pulses) raised,
// so that the reference also evaluates the larger structures the precise
// arithmetic takes; the program's default arithmetic never reaches them.
constexpr int kWires = 40;
constexpr int kPulses = 200;
constexpr int kPoints = 2 * kWires + kPulses + 1;

struct Cx {
    float re = 0.0f;
    float im = 0.0f;
};

// 1-based tables; entry 0 is never used.
template <typename T, int N>
using Tab = std::array<T, N + 1>;

struct Wire {
    int16_t segments;
    float x1, y1, z1;
    float x2, y2, z2;
    float radius;
    int16_t c1 = 0;
    int16_t c2 = 0;
};

struct Source {
    int16_t pulse;
    float magnitude;
    float phaseDeg;
};

struct Load {
    int16_t pulse;
    float resistance;
    float reactance;
};

// A complex matrix z[r][c], rows and columns 1 to kPulses.
using Matrix = std::vector<std::array<Cx, kPulses + 1>>;

struct RefModel {
    // start-up
    float pi = 0.0f, degToRad = 0.0f, fieldConstant = 0.0f;
    Tab<float, 14> gauss{};

    // geometry
    int16_t wireCount = 0;
    Tab<float, kWires> segLen{}, radius{}, dirX{}, dirY{}, dirZ{};
    Tab<float, kPoints> px{}, py{}, pz{};
    int16_t pulseCount = 0;
    Tab<std::array<int16_t, 3>, kPulses> pw{};  // pw[i][1], pw[i][2]

    // control
    float wavelength = 0.0f, k = 0.0f, halfK2 = 0.0f, matrixScale = 0.0f;
    int16_t environment = 1;

    // excitation
    char kind = 'A';
    int16_t sourceCount = 0;
    Tab<int16_t, kPulses> sourcePulse{};
    Tab<Cx, kPulses> sourceVoltage{};

    // loads
    int16_t loadCount = 0;
    Tab<int16_t, kPulses> loadPulse{};
    Tab<Cx, kPulses> loadValue{};

    // matrix Z[r][c], 1-based
    Matrix z = Matrix(kPulses + 1);

    Tab<Cx, kPulses> current{};
    float inputPower = 0.0f;

    bool groundPulse(int i) const { return pw[i][1] == -pw[i][2]; }
};

// The steps of a run, each one a separate operation on the model.
void startUp(RefModel& m);
void segment(RefModel& m, int16_t w, const Wire& wire);
void completePulseTable(RefModel& m);
void control(RefModel& m, float frequencyMhz, int16_t environment);
void voltageSources(RefModel& m, const std::vector<Source>& sources);
void planeWave(RefModel& m, float thetaDeg, float phiDeg, float psiDeg);
void loads(RefModel& m, const std::vector<Load>& loads);

Cx potential(const RefModel& m, float obs, float from, float to, int16_t wire, int16_t column,
             int16_t half, float sigma);
void assemble(RefModel& m);
void addLoadsToDiagonal(RefModel& m);
// The in-place Gauss-Jordan inversion with full pivoting of the leading n x n
// part of z: the pivot search rows outer, columns inner, a later candidate of
// equal magnitude winning; the pivot row divided out; every other row
// eliminated; the column exchanges undone last to first. Each fault switch
// replaces one of these rules by a plausible wrong one, so that a test can
// show the rule matters.
struct InversionFaults {
    bool firstCandidateWins = false;  // the first of equal magnitudes wins
    bool columnsOuter = false;        // the search scans columns outer, rows inner
    bool skipRowsWithZero = false;    // rows whose pivot-column entry is 0 are left alone
    bool unscrambleForward = false;   // the exchanges are undone first to last
};
struct Inversion {
    // False when a pivot search finds only zeros: z is left as the steps
    // before it made it.
    bool complete = true;
    std::vector<std::pair<int, int>> pivots;  // (row, column) of each step
};
Inversion invert(Matrix& z, int n, const InversionFaults& faults = {});
// One elimination step: every row but icol takes its multiple of row icol.
void eliminate(Matrix& z, int n, int icol, bool skipRowsWithZero = false);
// The inversion of the model's matrix; false when it is singular.
bool invert(RefModel& m);
void currents(RefModel& m);

// The source data of one source (values as printed) and the power sum after it.
struct SourceRow {
    int16_t pulse;
    Cx voltage, current, impedance;
    float powerSoFar;
};
std::vector<SourceRow> sourceData(RefModel& m);

// One row of the current table; replaces a zero real part by 1.0E-10.
struct CurrentRow {
    float re, im, amplitude, phase;
};
std::vector<CurrentRow> currentTable(RefModel& m);

struct Field {
    Cx eTheta, ePhi;
};
Field farField(const RefModel& m, float thetaDeg, float phiDeg);
float patternNorm(const RefModel& m);
struct Level {
    float level, phase;
};
Level level(Cx e, float norm, float degToRad);

// One line of the pattern table.
struct PatternRow {
    float theta, phi;
    Level h, v;
};
std::vector<PatternRow> pattern(const RefModel& m, float zenithStart, float zenithStep,
                                int zenithCount, float azimuthStart, float azimuthStep,
                                int azimuthCount);

}  // namespace crossref
