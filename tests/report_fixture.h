#pragma once
// Test fixture of the report layer and zantrix-plot: report text built
// record by record in the program's own record formats (banner, program
// control data, excitation, source data, far-field sections, end time), so
// that the tests can feed the reader and the plotter reports whose every
// column is known. Used by tests/plot_*_test.cpp only.

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/report_format.h"

namespace zantrix::report::fixture {

constexpr double kPi = 3.14159265358979323846;

// Fw.d: right-aligned, no leading zero before the point, no sign on a value
// that rounds to zero, asterisks when too wide.
inline std::string fw(double v, int w, int d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", d, v);
    std::string s = buf;
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<size_t>(w), '*');
    return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}
inline std::string iw(int v, int w) {
    const std::string s = std::to_string(v);
    return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}
inline std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

struct Dir {
    double zenith, azimuth, h, hPhase, v, vPhase;
};

// A far-field row in the program's columns (kPatternRow).
inline std::string row(const Dir& d) {
    const double values[] = {d.zenith, d.azimuth, d.h, d.hPhase, d.v, d.vPhase};
    std::string r;
    for (size_t k = 0; k < std::size(kPatternRow); ++k)
        r += blanks(kPatternRow[k].blanks) +
             fw(values[k], kPatternRow[k].width, kPatternRow[k].decimals);
    return r;
}

// A vertical dipole seen in its elevation plane: no H field, V of 2.151 dB
// at the horizon falling as sin^2 of the zenith angle, no field on the axis.
inline Dir dipoleDirection(double zenith, double azimuth) {
    const double s = std::sin(zenith * kPi / 180.0);
    const double v = std::fabs(s) < 1e-6 ? -999.0 : 2.151 + 10 * std::log10(s * s);
    return {zenith, azimuth, -999.0, 0.0, v, v > -999 ? 90.0 - zenith : 0.0};
}

inline std::vector<Dir> grid(double z0, double dz, int nz, double a0, double da, int na,
                             const std::function<Dir(double, double)>& at) {
    std::vector<Dir> dirs;
    for (int a = 0; a < na; ++a)
        for (int z = 0; z < nz; ++z) dirs.push_back(at(z0 + z * dz, a0 + a * da));
    return dirs;
}

struct Source {
    int pulse;
    double zReal, zImag;
};

struct Load {
    int pulse;
    double resistance, reactance;
};

// One wire as typed: segments, end one and its connection, end two and its
// connection.
struct WireSpec {
    int segments;
    double x1, y1, z1;
    int c1;
    double x2, y2, z2;
    int c2;
};

// One row of the geometry table: the pulse centre and its two halves.
struct PulseSpec {
    double x, y, z;
    int e1, e2;
};

struct CurrentSpec {
    int pulse;
    double real, imag;
};

class ReportBuilder {
public:
    ReportBuilder() { add(blanks(33) + "*** ZANTRIX ***"); }
    ReportBuilder& line(const std::string& r) { return add(r); }
    ReportBuilder& control(double mhz, int environment) {
        add(" ").add(" ").add(blanks(21) + "*** Program Control Data ***").add(" ");
        add(" Frequency   = " + fw(mhz, 9, 4) + " MHz;  Wavelength = " + fw(299.8 / mhz, 8, 3) +
            " meters");
        return add(" Environment = " + iw(environment, 2) +
                   " (1 = Free Space, 2 = Perfect       Ground)");
    }
    // The echo of the wire answers.
    ReportBuilder& wires(const std::vector<WireSpec>& wires) {
        add(" ").add(" " + blanks(14) +
                     "Number of Wires: " + iw(static_cast<int>(wires.size()), 12));
        int n = 0;
        for (const WireSpec& w : wires) {
            add(" ").add("  Wire Number " + iw(++n, 3));
            add("       Number of Segments: " + iw(w.segments, 12));
            add("       End One Coordinates (X,Y,Z): " + fw(w.x1, 11, 6) + fw(w.y1, 11, 6) +
                fw(w.z1, 11, 6));
            add("       End One Connection :" + iw(w.c1, 12));
            add("       End Two Coordinates (X,Y,Z): " + fw(w.x2, 11, 6) + fw(w.y2, 11, 6) +
                fw(w.z2, 11, 6));
            add("       End Two Connection :" + iw(w.c2, 12));
            add("       Wire Radius (Meters): " + fw(.001, 8, 5));
        }
        return *this;
    }
    // (3F9.4,6X,F6.4,6X,I4,3X,I4,5X,I3)
    static std::string geometryRow(const PulseSpec& p, int n) {
        return fw(p.x, 9, 4) + fw(p.y, 9, 4) + fw(p.z, 9, 4) + blanks(6) + fw(.001, 6, 4) +
               blanks(6) + iw(p.e1, 4) + blanks(3) + iw(p.e2, 4) + blanks(5) + iw(n, 3);
    }
    ReportBuilder& geometryTable(const std::vector<PulseSpec>& pulses) {
        add("  ").add("  ").add(blanks(23) + "***** Antenna Geometry *****").add("  ").add(" ");
        add("             Coordinates                      Connection   Pulse");
        add("      X        Y        Z         Radius      End1  End2   Number");
        int n = 0;
        for (const PulseSpec& p : pulses) add(geometryRow(p, ++n));
        return *this;
    }
    // (2X,I4,10X,F10.7,7X,F10.7,7X,F10.7,7X,F10.5)
    static std::string currentRow(const CurrentSpec& c) {
        const double a = std::sqrt(c.real * c.real + c.imag * c.imag);
        const double phase = std::atan2(c.imag, c.real) * 180 / kPi;
        return blanks(2) + iw(c.pulse, 4) + blanks(10) + fw(c.real, 10, 7) + blanks(7) +
               fw(c.imag, 10, 7) + blanks(7) + fw(a, 10, 7) + blanks(7) + fw(phase, 10, 5);
    }
    ReportBuilder& currents(const std::vector<CurrentSpec>& rows) {
        add(" ").add(" ").add(blanks(32) + "*** Current data ***").add(" ");
        add("   Pulse        Real (amps)      Imag (amps)      Ampl (amps)      Phase (deg)");
        for (const CurrentSpec& c : rows) add(currentRow(c));
        return *this;
    }
    ReportBuilder& antenna(const std::vector<Source>& sources,
                           const std::vector<Load>& loads = {}) {
        add(" ").add(
            " **Wire Structure Treated as Antenna with Voltage Excitations Specified Below**");
        add(" ").add(" Number of excitations: " + iw(static_cast<int>(sources.size()), 3));
        for (const Source& s : sources)
            add(" Pulse number, voltage, phase (deg): " + iw(s.pulse, 3) + "," + fw(1, 5, 1) + "," +
                fw(0, 9, 3));
        add(" ").add(" Number of loads: " + iw(static_cast<int>(loads.size()), 3));
        int k = 0;
        for (const Load& l : loads)
            add(" Load No. = " + iw(++k, 2) + " Pulse No. = " + iw(l.pulse, 3) + " Resistance = " +
                fw(l.resistance, 11, 4) + " Reactance = " + fw(l.reactance, 12, 4));
        add(" Date = 12-19-24  ").add(" Start Time = 09:05:03  ");
        double power = 0;
        for (const Source& s : sources) {
            const double magnitude2 = s.zReal * s.zReal + s.zImag * s.zImag;
            if (magnitude2 > 0) power += 0.5 * s.zReal / magnitude2;
            add(" ").add(" ").add(blanks(23) + "***Source Data ***").add(" ");
            add(blanks(10) + "Pulse     = " + iw(s.pulse, 3));
            add(blanks(10) + "Voltage   =  " + fw(1, 10, 5) + " +j " + fw(0, 10, 5) + " volts");
            add(blanks(10) + "Current   =  " + fw(.01, 10, 7) + " +j " + fw(-.005, 10, 7) +
                " amps");
            add(blanks(10) + "Impedance = " + fw(s.zReal, 11, 4) + " +j " + fw(s.zImag, 11, 4) +
                " ohms");
            add(blanks(10) + "Power     = " + fw(power, 11, 7) + " watts");
        }
        return *this;
    }
    ReportBuilder& scatterer(double theta, double phi, double polarisation) {
        add(" ").add(
            " ***Wire Structure Treated as Scatterer with Unity Plane Wave Incident (1 v/m)***");
        add(" Polar & Azimuth Angles of Incoming Plane Wave:          Theta =" + fw(theta, 6, 2) +
            " deg; Phi = " + fw(phi, 7, 2) + " deg");
        add(" Incident Polarization Vector Rotation from Vertical = " + fw(polarisation, 6, 2) +
            " deg");
        return add(" ").add(" Number of loads: " + iw(0, 3));
    }
    // The title, heading and rows of a far-field section; returns the line
    // number of the first row through firstRow.
    ReportBuilder& pattern(bool antenna, const std::vector<Dir>& dirs, long* firstRow = nullptr) {
        add(" ").add(" ");
        add(blanks(kPatternTitleIndent) +
            (antenna ? kAntennaPatternTitle : kRadarCrossSectionTitle));
        add(" ");
        add(antenna
                ? "   El Angle   Az Angle  H Gain (dB)  H Phase (deg)  V Gain (dB)  V Phase (deg)"
                : "   El Angle   Az Angle  H RCS (dBsm) H Phase (deg)  V RCS (dBsm) V Phase (deg)");
        if (firstRow) *firstRow = static_cast<long>(records_.size()) + 1;
        for (const Dir& d : dirs) add(row(d));
        return *this;
    }
    ReportBuilder& endTime() { return add(" ").add(" End Time = 09:05:04  "); }
    long lines() const { return static_cast<long>(records_.size()); }
    std::string text(const char* end = "\r\n") const {
        std::string all;
        for (const std::string& r : records_) all += r + end;
        return all;
    }

private:
    ReportBuilder& add(const std::string& r) {
        records_.push_back(r);
        return *this;
    }
    std::vector<std::string> records_;
};

// Level that peaks at zenith 60, azimuth 120 and falls off both ways.
inline Dir lobe(double zenith, double azimuth) {
    const double v = 5 - 0.01 * ((zenith - 60) * (zenith - 60) + (azimuth - 120) * (azimuth - 120));
    return {zenith, azimuth, v - 6, 0, v, 0};
}

}  // namespace zantrix::report::fixture
