#pragma once
// The one record that carries every value passed between the steps of a run.
//
// The run driver creates a single ModelState with every member zero (every
// character blank), sets the start-up constants with setStartUpConstants, and
// hands it by reference to every step. No step keeps state of its own between
// calls. All reals are single precision, integers are signed 16-bit, a complex
// value is a (real, imaginary) pair of singles, and tables are indexed from 1.
//
// The record is a template on the real type: ModelState is the default
// arithmetic's, PreciseModelState the same record with every real double
// precision, for the precise arithmetic and the health check's shadow
// (app/precise_model.h). Steps written once on the real type take either.
//
// Capacities of the default arithmetic: 26 wires, 125 points, 72 pulses
// (the impedance matrix is 72 x 72), 72 sources, 72 loads. The dialogue
// refuses input that would exceed them; the tables check every index in
// checked builds. The precise arithmetic has no fixed capacity: its tables
// grow with the structure and its matrix is as large as the structure
// (Capacities).

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/network.h"
#include "core/real_ground.h"
#include "core/table.h"

namespace zantrix {

constexpr int kMaxWires = 26;
constexpr int kMaxPoints = 125;
constexpr int kMaxPulses = 72;
constexpr int kMaxSources = 72;
constexpr int kMaxLoads = 72;
constexpr int kGaussTableSize = 14;

// What a structure may hold. The default arithmetic has the written
// capacities above and refuses input beyond them. The precise arithmetic is
// limited by memory alone: its counts are 16-bit numbers, and a structure of
// N pulses is refused when its matrix, 16 N^2 bytes, would not fit in
// memoryBytes.
struct Capacities {
    int wires = kMaxWires;
    int pulses = kMaxPulses;
    int sources = kMaxSources;
    int loads = kMaxLoads;
    double memoryBytes = 0;  // the memory there is; 0: no memory limit (the written capacities)

    bool written() const { return memoryBytes == 0; }
};

// The written capacities, and those of the precise arithmetic on a machine
// with memoryBytes of memory.
inline Capacities writtenCapacities() { return Capacities{}; }
inline Capacities memoryCapacities(double memoryBytes) {
    return Capacities{32767, 32767, 32767, 32767, memoryBytes};
}

// The bytes the stored matrix of n pulses takes in the precise arithmetic.
inline double preciseMatrixBytes(long n) { return 16.0 * double(n) * double(n); }
constexpr int kEllipticTerms = 5;

// A complex value as a (real, imaginary) pair of the arithmetic's reals.
template <typename Real>
struct BasicComplex {
    Real re = Real(0);
    Real im = Real(0);
};
using Complex = BasicComplex<float>;

// A point or vector of the arithmetic's reals.
template <typename Real>
struct BasicPoint3 {
    Real x = Real(0);
    Real y = Real(0);
    Real z = Real(0);
};
using Point3 = BasicPoint3<float>;

// The stored impedance matrix of the default arithmetic: two tables of
// reals, the real parts and the imaginary parts, each in column order with
// leading dimension 72, so that entry (r, c) is element (r - 1) + 72 (c - 1)
// of each table. Row r is the observation pulse, column c the source pulse.
template <typename Real>
class BasicImpedanceMatrix {
public:
    static constexpr int leadingDimension = kMaxPulses;

    Real& re(int r, int c) { return realParts_[index(r, c)]; }
    Real& im(int r, int c) { return imagParts_[index(r, c)]; }
    Real re(int r, int c) const { return realParts_[index(r, c)]; }
    Real im(int r, int c) const { return imagParts_[index(r, c)]; }

    // The raw tables, element (r - 1) + 72 (c - 1).
    const Real* realParts() const { return realParts_.data(); }
    const Real* imagParts() const { return imagParts_.data(); }

    // The order the matrix holds: always the written 72.
    int order() const { return kMaxPulses; }

private:
    [[gnu::always_inline]] static size_t index(int r, int c) {
#ifdef ZANTRIX_TABLE_CHECKS
        if (r < 1 || r > kMaxPulses) tableIndexFault("matrix row", r, kMaxPulses);
        if (c < 1 || c > kMaxPulses) tableIndexFault("matrix column", c, kMaxPulses);
#endif
        return static_cast<size_t>((r - 1) + leadingDimension * (c - 1));
    }
    std::array<Real, static_cast<size_t>(kMaxPulses) * kMaxPulses> realParts_{};
    std::array<Real, static_cast<size_t>(kMaxPulses) * kMaxPulses> imagParts_{};
};

// An allocator whose vectors leave the elements a resize adds without a
// value: the precise matrix's entries are all written by the fill, column
// by column on its threads, which then also take the first touch of its
// pages, instead of the caller zeroing them first.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The stored impedance matrix of the precise arithmetic: as large as the
// structure (resize), one table of complex entries in column order with the
// real part of each entry before its imaginary part and leading dimension
// the order, so that entry (r, c) is the pair at 2 ((r - 1) + n (c - 1)).
// That is the layout of a complex double matrix for the library
// factorisation, which works on it in place.
template <>
class BasicImpedanceMatrix<double> {
public:
    [[gnu::always_inline]] double& re(int r, int c) { return parts_.data()[2 * index(r, c)]; }
    [[gnu::always_inline]] double& im(int r, int c) { return parts_.data()[2 * index(r, c) + 1]; }
    [[gnu::always_inline]] double re(int r, int c) const { return parts_.data()[2 * index(r, c)]; }
    [[gnu::always_inline]] double im(int r, int c) const {
        return parts_.data()[2 * index(r, c) + 1];
    }

    // n x n entries, every one zero.
    void resize(int n) {
        order_ = n;
        parts_.assign(2 * static_cast<size_t>(n) * static_cast<size_t>(n), 0.0);
        pivots_.assign(static_cast<size_t>(n), 0);
    }
    // n x n entries without values (what was there, or nothing), for a
    // caller that writes every one.
    void resizeUnset(int n) {
        order_ = n;
        parts_.resize(2 * static_cast<size_t>(n) * static_cast<size_t>(n));
        pivots_.assign(static_cast<size_t>(n), 0);
    }
    int order() const { return order_; }
    int leadingDimension() const { return order_; }

    // The pairs, entry (r, c) at 2 ((r - 1) + n (c - 1)).
    double* pairs() { return parts_.data(); }
    const double* pairs() const { return parts_.data(); }

    // The row exchanges of the LU factors the matrix holds once factored:
    // row r was exchanged with row pivotRows()[r - 1] (1-based), in order.
    int* pivotRows() { return pivots_.data(); }
    const int* pivotRows() const { return pivots_.data(); }

private:
    [[gnu::always_inline]] size_t index(int r, int c) const {
#ifdef ZANTRIX_TABLE_CHECKS
        if (r < 1 || r > order_) tableIndexFault("matrix row", r, order_);
        if (c < 1 || c > order_) tableIndexFault("matrix column", c, order_);
#endif
        return static_cast<size_t>(r - 1) +
               static_cast<size_t>(order_) * static_cast<size_t>(c - 1);
    }
    int order_ = 0;
    std::vector<double, UnsetAllocator<double>> parts_;
    std::vector<int> pivots_;
};
using ImpedanceMatrix = BasicImpedanceMatrix<float>;

using Text10 = std::array<char, 10>;

template <typename Real>
struct BasicModelState {
    using RealType = Real;

    // What the structure may hold; the written capacities unless the run
    // says otherwise.
    Capacities capacity;

    // The tables grown to hold `wires` wires and `pulses` pulses (with their
    // points), `sources` sources and `loads` loads; a table never shrinks,
    // so the written capacities stay in place.
    void growStructureTables(int wires, int pulses) {
        auto grow = [](auto& table, int n) {
            if (n > table.size()) table.resize(n);
        };
        auto growRows = [](auto& table, int n) {
            if (n > table.rowCount()) table.resizeRows(n);
        };
        for (auto* t : {&segmentLength, &wireRadius, &wireDirX, &wireDirY, &wireDirZ})
            grow(*t, wires);
        grow(wireConductivity, wires);
        for (auto* t : {&wireEndX, &wireEndY, &wireEndZ}) growRows(*t, wires);
        growRows(wireEndConnection, wires);
        grow(wireEndOne, wires);
        grow(wireEndTwo, wires);
        for (auto* t : {&wireSegments, &wireEndOneConnection, &wireEndTwoConnection})
            grow(*t, wires);
        const int points = pulses + 2 * wires + 1;
        for (auto* t : {&pointX, &pointY, &pointZ}) grow(*t, points);
        growRows(pulseWire, pulses);
        grow(pulseCurrent, pulses);
    }
    void growSourceTables(int sources) {
        if (sources <= sourcePulse.size()) return;
        sourcePulse.resize(sources);
        sourceVoltage.resize(sources);
        sourceMagnitude.resize(sources);
        sourcePhase.resize(sources);
    }
    void growLoadTables(int loads) {
        if (loads <= loadPulse.size()) return;
        loadPulse.resize(loads);
        loadValue.resize(loads);
        loadOhms.resize(loads);
    }

    // Constants, set once at start-up.
    Real pi = Real(0);                        // 4 atan(1), bits 0x40490FDB
    Real degToRad = Real(0);                  // pi / 180, bits 0x3C8EFA35
    Real fieldConstant = Real(0);             // 29.979221, bits 0x41EFD572
    Table<Real, kGaussTableSize> gaussTable;  // Gauss-Legendre nodes and weights on [-1/2, 1/2]
    Table<Real, kEllipticTerms> ellipticCoefA;
    Table<Real, kEllipticTerms> ellipticCoefB;

    // Geometry, rebuilt from nothing by every geometry dialogue.
    int16_t wireCount = 0;
    Table<Real, kMaxWires> segmentLength;  // metres
    Table<Real, kMaxWires> wireRadius;     // metres
    // Siemens per metre; 0 for a perfect conductor. The precise arithmetic
    // loads every pulse of a wire of finite conductivity with its internal
    // impedance (setup/wire_conductivity.h); the default arithmetic has
    // perfect conductors only.
    Table<double, kMaxWires> wireConductivity;
    Table<Real, kMaxWires> wireDirX;  // direction cosines, end one toward end two
    Table<Real, kMaxWires> wireDirY;
    Table<Real, kMaxWires> wireDirZ;
    Table<Real, kMaxPoints> pointX;  // the point table, metres
    Table<Real, kMaxPoints> pointY;
    Table<Real, kMaxPoints> pointZ;
    int16_t pulseCount = 0;
    // Signed wire number carrying half h of pulse i: half 1 lies toward the
    // previous point, half 2 toward the next.
    Table2<int16_t, kMaxPulses, 2> pulseWire;
    // The wires as typed, kept by the wire dialogue for the checks of later
    // answers: end e of wire w (1 end one, 2 end two) at (wireEndX, wireEndY,
    // wireEndZ)(w, e), with its connection number in wireEndConnection(w, e).
    Table2<float, kMaxWires, 2> wireEndX;
    Table2<float, kMaxWires, 2> wireEndY;
    Table2<float, kMaxWires, 2> wireEndZ;
    Table2<int16_t, kMaxWires, 2> wireEndConnection;

    // The wires as typed, for the arithmetic that segments them again.
    Table<BasicPoint3<Real>, kMaxWires> wireEndOne;
    Table<BasicPoint3<Real>, kMaxWires> wireEndTwo;
    Table<int16_t, kMaxWires> wireSegments;
    Table<int16_t, kMaxWires> wireEndOneConnection;
    Table<int16_t, kMaxWires> wireEndTwoConnection;

    // Control data.
    Real frequencyMhz = Real(0);
    Real waveNumber = Real(0);             // 2 pi / wavelength, radians per metre
    Real halfWaveNumberSquared = Real(0);  // waveNumber^2 / 2
    Real matrixScale = Real(0);            // wavelength x 4.7778335
    int16_t environment = 0;               // 1 free space, 2 perfect ground, 3 real ground
    // The ground of environment 3 (the precise arithmetic only), whose
    // reflection coefficients weight the image in the matrix and the far
    // field.
    GroundConstants ground;
    int16_t matrixSolved = 0;  // 1 while impedanceMatrix holds the loaded inverse (factors)
    // Threads the precise arithmetic fills and factors its matrix on; the
    // default arithmetic runs on one.
    int threadCount = 1;

    // Excitation.
    char problemKind = ' ';  // 'A' antenna, 'S' scatterer
    Real incidenceTheta = Real(0);
    Real incidencePhi = Real(0);
    Real polarisationAngle = Real(0);
    int16_t sourceCount = 0;
    Table<int16_t, kMaxSources> sourcePulse;
    Table<BasicComplex<Real>, kMaxSources> sourceVoltage;  // volts
    Table<Real, kMaxSources> sourceMagnitude;              // volts, as typed
    Table<Real, kMaxSources> sourcePhase;                  // degrees, as typed

    // Output options.
    char currentPrintoutAnswer = ' ';
    char patternAnswer = ' ';
    Real zenithStart = Real(0);
    Real zenithStep = Real(0);
    int16_t zenithCount = 0;
    Real azimuthStart = Real(0);
    Real azimuthStep = Real(0);
    int16_t azimuthCount = 0;

    // Loads, in the scale of the stored matrix.
    int16_t loadCount = 0;
    Table<int16_t, kMaxLoads> loadPulse;
    Table<BasicComplex<Real>, kMaxLoads> loadValue;
    Table<BasicComplex<Real>, kMaxLoads> loadOhms;  // resistance, reactance as applied (ohms)

    // Time stamps.
    Text10 dateText{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    Text10 timeText{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

    // Matrix and solution.
    BasicImpedanceMatrix<Real> impedanceMatrix;
    Table<BasicComplex<Real>, kMaxPulses> pulseCurrent;  // amperes
    Real inputPower = Real(0);                           // watts; 0 for a scatterer

    // Transmission lines and two-ports between pulses, with their relations
    // at the frequency, and the solution's part of them. Only the precise
    // model holds networks; with none the solution is that of the loaded
    // matrix alone.
    std::vector<PulseNetwork> networks;
    NetworkSystem networkSystem;
};

// The model of the default arithmetic, every real single precision, and
// that of the precise one, every real double precision.
using ModelState = BasicModelState<float>;
using PreciseModelState = BasicModelState<double>;

// Sets the start-up constants in their order: the Gauss-Legendre table and the
// elliptic coefficients, fieldConstant and loadCount = 0, then pi = 4 atan(1)
// and degToRad = pi / 180, each rounded once to single precision.
// In the precise model the constants are the double values: the
// Gauss-Legendre nodes and weights to double precision, pi = 4 atan(1) and
// degToRad = pi / 180 in double.
template <typename Real>
void setStartUpConstants(BasicModelState<Real>& model);

// True when pulse i spans a wire end and its image in the ground: its
// first-half wire number is minus its second-half wire number.
template <typename Real>
inline bool isGroundPulse(const BasicModelState<Real>& model, int i) {
    return model.pulseWire(i, 1) == -model.pulseWire(i, 2);
}

// The wire that made pulse i, on which the pulse is centred: the larger
// magnitude of the wire numbers of its two halves. A half lies on the wire
// itself, on an earlier wire it is joined to, on the wire's image (minus its
// number) or, before completePulseTable, is 0 at a free end; the wire's own
// number is never the smaller.
template <typename Real>
inline int pulseCentreWire(const BasicModelState<Real>& model, int i) {
    const int h1 = model.pulseWire(i, 1) < 0 ? -model.pulseWire(i, 1) : model.pulseWire(i, 1);
    const int h2 = model.pulseWire(i, 2) < 0 ? -model.pulseWire(i, 2) : model.pulseWire(i, 2);
    return h1 > h2 ? h1 : h2;
}

// The point pulse i is centred on: wire w's points follow the 2 (w - 1)
// points of the earlier wires' extensions and ends, so the pulse's centre is
// point i + 2 w - 1.
template <typename Real>
inline int pulseCentrePoint(const BasicModelState<Real>& model, int i) {
    return i + 2 * pulseCentreWire(model, i) - 1;
}

}  // namespace zantrix
