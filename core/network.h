#pragma once
// The network table of the precise model: transmission lines and two-ports
// between two pulses, and what the solution needs of them.
//
// A port sits across the gap of its pulse. Its voltage V is taken in the
// sense of a voltage source on that pulse (positive when it would drive
// current along the pulse's reference direction), and its current i is the
// current into the network at the port's positive terminal. A gap current
// I along the reference direction therefore leaves the network's positive
// terminal: with nothing else across the gap, i = -I.
//
// The relations hold at the model's frequency (setup/networks.h): two rows
// r of the form
//     relation[r][0] V1 + relation[r][1] V2 + relation[r][2] i1 + relation[r][3] i2 = 0
// in volts and amperes, regular at every length of a line.

#include <array>
#include <complex>
#include <vector>

namespace zantrix {

struct PulseNetwork {
    enum class Kind { Line, TwoPort };
    int pulseOne = 0;  // 1-based pulse numbers of port one and port two
    int pulseTwo = 0;
    Kind kind = Kind::Line;

    // Line: lossless, of characteristic impedance `impedance` ohms and
    // `length` metres, its waves at velocityFactor times the speed of light;
    // crossed reverses port two (a half twist); the shunt admittances
    // (siemens) lie across port one and port two.
    double impedance = 50.0;
    double length = 0.0;
    double velocityFactor = 1.0;
    bool crossed = false;
    std::complex<double> shuntOne{0.0, 0.0}, shuntTwo{0.0, 0.0};

    // Two-port: the short-circuit admittances (siemens), y21 = y12.
    std::complex<double> y11{0.0, 0.0}, y12{0.0, 0.0}, y22{0.0, 0.0};

    // The two relations at the model's frequency, columns V1, V2, i1, i2.
    std::array<std::array<std::complex<double>, 4>, 2> relation{};
};

// The solution's part of the networks, kept with the factors so that a new
// excitation reuses them.
//
// The unknowns beyond the pulse currents: the voltage of each port pulse
// (a pulse shared by several ports has one voltage), then the two port
// currents of each network. The pulse currents x are in the scale of the
// stored matrix (x = j matrixScale I), and so are the port currents.
struct NetworkSystem {
    // The distinct port pulses, in the order they first appear, and the
    // factor by which a port's voltage drives its gap (2 on a ground pulse,
    // whose gap spans the wire's image too).
    std::vector<int> portPulses;
    std::vector<double> gapFactor;
    // Column q (q = 0 .. ports - 1), pulse k (0-based) at q n + k: the
    // pulse currents, in matrix scale, that a port voltage of 1 V on port
    // pulse q drives with every other port voltage 0, from the loaded
    // matrix alone.
    std::vector<std::complex<double>> response;

    // From the latest solution: the port voltages (volts, in the order of
    // portPulses) and the currents into each network's ports (amperes,
    // network k's port one at 2 k, port two at 2 k + 1).
    std::vector<std::complex<double>> portVoltage;
    std::vector<std::complex<double>> portCurrent;
    // False when the latest excitation could not be solved: a source fixes
    // the voltage across ports that the networks hold at another voltage
    // (a source across a short); its currents were left at zero.
    bool excitationSolved = true;

    int portIndex(int pulse) const {
        for (size_t q = 0; q < portPulses.size(); ++q)
            if (portPulses[q] == pulse) return static_cast<int>(q);
        return -1;
    }
};

}  // namespace zantrix
