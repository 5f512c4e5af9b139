#pragma once
// The one record that carries every value passed between the steps of a run.
//
// The run driver creates a single ModelState with every member zero (every
// character blank), sets the start-up constants with setStartUpConstants, and
// hands it by reference to every step. No step keeps state of its own between
// calls. All reals are single precision, integers are signed 16-bit, a complex
// value is a (real, imaginary) pair of singles, and tables are indexed from 1.
//
// Capacities: 26 wires, 125 points, 72 pulses (the impedance matrix is
// 72 x 72), 72 sources, 72 loads. The dialogue refuses input that would
// exceed them; the tables check every index in checked builds.

#include <array>
#include <cstdint>

#include "core/table.h"

namespace zantrix {

constexpr int kMaxWires = 26;
constexpr int kMaxPoints = 125;
constexpr int kMaxPulses = 72;
constexpr int kMaxSources = 72;
constexpr int kMaxLoads = 72;
constexpr int kGaussTableSize = 14;
constexpr int kEllipticTerms = 5;

struct Complex {
    float re = 0.0f;
    float im = 0.0f;
};

// The stored impedance matrix: two tables of reals, the real parts and the
// imaginary parts, each in column order with leading dimension 72, so that
// entry (r, c) is element (r - 1) + 72 (c - 1) of each table. Row r is the
// observation pulse, column c the source pulse.
class ImpedanceMatrix {
public:
    static constexpr int leadingDimension = kMaxPulses;

    float& re(int r, int c) { return realParts_[index(r, c)]; }
    float& im(int r, int c) { return imagParts_[index(r, c)]; }
    float re(int r, int c) const { return realParts_[index(r, c)]; }
    float im(int r, int c) const { return imagParts_[index(r, c)]; }

    // The raw tables, element (r - 1) + 72 (c - 1).
    const float* realParts() const { return realParts_.data(); }
    const float* imagParts() const { return imagParts_.data(); }

private:
    static size_t index(int r, int c) {
#ifdef ZANTRIX_TABLE_CHECKS
        if (r < 1 || r > kMaxPulses) tableIndexFault("matrix row", r, kMaxPulses);
        if (c < 1 || c > kMaxPulses) tableIndexFault("matrix column", c, kMaxPulses);
#endif
        return static_cast<size_t>((r - 1) + leadingDimension * (c - 1));
    }
    std::array<float, static_cast<size_t>(kMaxPulses) * kMaxPulses> realParts_{};
    std::array<float, static_cast<size_t>(kMaxPulses) * kMaxPulses> imagParts_{};
};

using Text10 = std::array<char, 10>;

struct ModelState {
    // Constants, set once at start-up.
    float pi = 0.0f;             // 4 atan(1), bits 0x40490FDB
    float degToRad = 0.0f;       // pi / 180, bits 0x3C8EFA35
    float fieldConstant = 0.0f;  // 29.979221, bits 0x41EFD572
    Table<float, kGaussTableSize> gaussTable;  // Gauss-Legendre nodes and weights on [-1/2, 1/2]
    Table<float, kEllipticTerms> ellipticCoefA;
    Table<float, kEllipticTerms> ellipticCoefB;

    // Geometry, rebuilt from nothing by every geometry dialogue.
    int16_t wireCount = 0;
    Table<float, kMaxWires> segmentLength;  // metres
    Table<float, kMaxWires> wireRadius;     // metres
    Table<float, kMaxWires> wireDirX;       // direction cosines, end one toward end two
    Table<float, kMaxWires> wireDirY;
    Table<float, kMaxWires> wireDirZ;
    Table<float, kMaxPoints> pointX;  // the point table, metres
    Table<float, kMaxPoints> pointY;
    Table<float, kMaxPoints> pointZ;
    int16_t pulseCount = 0;
    // Signed wire number carrying half h of pulse i: half 1 lies toward the
    // previous point, half 2 toward the next.
    Table2<int16_t, kMaxPulses, 2> pulseWire;

    // Control data.
    float frequencyMhz = 0.0f;
    float waveNumber = 0.0f;             // 2 pi / wavelength, radians per metre
    float halfWaveNumberSquared = 0.0f;  // waveNumber^2 / 2
    float matrixScale = 0.0f;            // wavelength x 4.7778335
    int16_t environment = 0;             // 1 free space, 2 perfect ground
    int16_t matrixSolved = 0;            // 1 while impedanceMatrix holds the loaded inverse

    // Excitation.
    char problemKind = ' ';  // 'A' antenna, 'S' scatterer
    float incidenceTheta = 0.0f;
    float incidencePhi = 0.0f;
    float polarisationAngle = 0.0f;
    int16_t sourceCount = 0;
    Table<int16_t, kMaxSources> sourcePulse;
    Table<Complex, kMaxSources> sourceVoltage;  // volts

    // Output options.
    char currentPrintoutAnswer = ' ';
    char patternAnswer = ' ';
    float zenithStart = 0.0f;
    float zenithStep = 0.0f;
    int16_t zenithCount = 0;
    float azimuthStart = 0.0f;
    float azimuthStep = 0.0f;
    int16_t azimuthCount = 0;

    // Loads, in the scale of the stored matrix.
    int16_t loadCount = 0;
    Table<int16_t, kMaxLoads> loadPulse;
    Table<Complex, kMaxLoads> loadValue;

    // Time stamps.
    Text10 dateText{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    Text10 timeText{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

    // Matrix and solution.
    ImpedanceMatrix impedanceMatrix;
    Table<Complex, kMaxPulses> pulseCurrent;  // amperes
    float inputPower = 0.0f;                  // watts; 0 for a scatterer
};

// Sets the start-up constants in their order: the Gauss-Legendre table and the
// elliptic coefficients, fieldConstant and loadCount = 0, then pi = 4 atan(1)
// and degToRad = pi / 180, each rounded once to single precision.
void setStartUpConstants(ModelState& model);

// True when pulse i spans a wire end and its image in the ground: its
// first-half wire number is minus its second-half wire number.
inline bool isGroundPulse(const ModelState& model, int i) {
    return model.pulseWire(i, 1) == -model.pulseWire(i, 2);
}

// The wire that made pulse i, on which the pulse is centred: the larger
// magnitude of the wire numbers of its two halves. A half lies on the wire
// itself, on an earlier wire it is joined to, on the wire's image (minus its
// number) or, before completePulseTable, is 0 at a free end; the wire's own
// number is never the smaller.
inline int pulseCentreWire(const ModelState& model, int i) {
    const int h1 = model.pulseWire(i, 1) < 0 ? -model.pulseWire(i, 1) : model.pulseWire(i, 1);
    const int h2 = model.pulseWire(i, 2) < 0 ? -model.pulseWire(i, 2) : model.pulseWire(i, 2);
    return h1 > h2 ? h1 : h2;
}

// The point pulse i is centred on: wire w's points follow the 2 (w - 1)
// points of the earlier wires' extensions and ends, so the pulse's centre is
// point i + 2 w - 1.
inline int pulseCentrePoint(const ModelState& model, int i) {
    return i + 2 * pulseCentreWire(model, i) - 1;
}

}  // namespace zantrix
