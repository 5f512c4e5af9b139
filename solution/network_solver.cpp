#include "solution/network_solver.h"

#include <cmath>
#include <complex>
#include <vector>

#include "core/table.h"

namespace zantrix {

namespace {

using C = std::complex<double>;

// The pulse current in amperes of x = j matrixScale I.
C ampereOf(C x, double matrixScale) { return C(x.imag() / matrixScale, -x.real() / matrixScale); }

// The small system in the port voltages (columns 0 .. ports - 1) and the
// network currents (network k's port one at ports + 2 k, port two after
// it), as column-order pairs with its right-hand side. A port whose
// voltage a source fixes (fixed[q]) has the row V = fixedVoltage[q];
// every other port the sum of currents at its gap, the pulse current being
// shortCurrent (the currents with every port voltage 0) plus the responses
// to the port voltages.
struct SmallSystem {
    int order = 0;
    std::vector<double> pairs;
    std::vector<int> pivots;
    std::vector<C> rhs;

    explicit SmallSystem(int e)
        : order(e), pairs(2 * static_cast<size_t>(e) * e, 0.0), pivots(e, 0), rhs(e) {}
    // Entry (r, c), 0-based: its real part, the imaginary part after it.
    double* entry(int r, int c) {
        return &pairs[2 * (static_cast<size_t>(r) + static_cast<size_t>(order) * c)];
    }
    void add(int r, int c, C v) {
        entry(r, c)[0] += v.real();
        entry(r, c)[1] += v.imag();
    }
    C at(int r, int c) { return C(entry(r, c)[0], entry(r, c)[1]); }
    void scaleRow(int r, double f) {
        for (int c = 0; c < order; ++c) {
            entry(r, c)[0] *= f;
            entry(r, c)[1] *= f;
        }
        rhs[r] *= f;
    }
};

SmallSystem smallSystem(const PreciseModelState& model, const std::vector<bool>& fixed,
                        const std::vector<C>& fixedVoltage, const std::vector<C>& shortCurrent) {
    const NetworkSystem& sys = model.networkSystem;
    const int n = model.pulseCount;
    const int ports = static_cast<int>(sys.portPulses.size());
    const int e = ports + 2 * static_cast<int>(model.networks.size());
    SmallSystem s(e);
    for (int q = 0; q < ports; ++q) {
        const int p = sys.portPulses[q];
        if (fixed[q]) {
            s.add(q, q, 1.0);
            s.rhs[q] = fixedVoltage[q];
            continue;
        }
        for (int r = 0; r < ports; ++r)
            s.add(q, r, sys.response[static_cast<size_t>(r) * n + (p - 1)]);
        for (size_t k = 0; k < model.networks.size(); ++k) {
            const int column = ports + 2 * static_cast<int>(k);
            if (model.networks[k].pulseOne == p) s.add(q, column, 1.0);
            if (model.networks[k].pulseTwo == p) s.add(q, column + 1, 1.0);
        }
        s.rhs[q] = -shortCurrent[static_cast<size_t>(p - 1)];
    }
    for (size_t k = 0; k < model.networks.size(); ++k) {
        const PulseNetwork& net = model.networks[k];
        const int columns[4] = {sys.portIndex(net.pulseOne), sys.portIndex(net.pulseTwo),
                                ports + 2 * static_cast<int>(k),
                                ports + 2 * static_cast<int>(k) + 1};
        for (int r = 0; r < 2; ++r) {
            const int row = ports + 2 * static_cast<int>(k) + r;
            for (int c = 0; c < 4; ++c) s.add(row, columns[c], net.relation[r][c]);
        }
    }
    // Rows in volts, in amperes and mixed: each scaled to a largest entry
    // of 1 so that the pivots compare like with like.
    for (int r = 0; r < e; ++r) {
        double largest = 0.0;
        for (int c = 0; c < e; ++c) largest = std::fmax(largest, std::abs(s.at(r, c)));
        if (largest > 0.0) s.scaleRow(r, 1.0 / largest);
    }
    return s;
}

bool solveSmall(SmallSystem& s) {
    if (!factorPairs(s.pairs.data(), s.order, s.pivots.data())) return false;
    solveWithPairs(s.pairs.data(), s.order, s.pivots.data(), s.rhs.data());
    return true;
}

}  // namespace

bool factorNetworks(PreciseModelState& model) {
    NetworkSystem& sys = model.networkSystem;
    sys = NetworkSystem{};
    if (model.networks.empty()) return true;
    const int n = model.pulseCount;
    for (const PulseNetwork& net : model.networks)
        for (int p : {net.pulseOne, net.pulseTwo}) {
            if (p < 1 || p > n) tableIndexFault("network port pulse", p, n);
            if (sys.portIndex(p) < 0) {
                sys.portPulses.push_back(p);
                sys.gapFactor.push_back(isGroundPulse(model, p) ? 2.0 : 1.0);
            }
        }

    // The currents a volt on each port drives: the loaded matrix solved for
    // m on the port's own pulse.
    const size_t ports = sys.portPulses.size();
    sys.response.assign(ports * static_cast<size_t>(n), C(0.0, 0.0));
    std::vector<C> column(static_cast<size_t>(n));
    for (size_t q = 0; q < ports; ++q) {
        std::fill(column.begin(), column.end(), C(0.0, 0.0));
        column[static_cast<size_t>(sys.portPulses[q] - 1)] = sys.gapFactor[q];
        solveWithFactors(model, column.data());
        for (int k = 0; k < n; ++k)
            sys.response[q * n + k] = ampereOf(column[static_cast<size_t>(k)], model.matrixScale);
    }

    // The structure with its networks and without sources must be regular.
    SmallSystem s = smallSystem(model, std::vector<bool>(ports, false), std::vector<C>(ports),
                                std::vector<C>(static_cast<size_t>(n)));
    return factorPairs(s.pairs.data(), s.order, s.pivots.data());
}

void currentsWithNetworks(PreciseModelState& model) {
    NetworkSystem& sys = model.networkSystem;
    const int n = model.pulseCount;
    const size_t ports = sys.portPulses.size();
    for (int k = 1; k <= n; ++k) model.pulseCurrent(k) = BasicComplex<double>{};

    // An antenna's sources on ports fix those ports' voltages; its other
    // sources drive their gaps as without networks (twice their voltage on
    // a ground pulse). A scatterer's incident field is an electromotive
    // force along each pulse, in series with its gap, port or not.
    std::vector<bool> fixed(ports, false);
    std::vector<C> fixedVoltage(ports);
    std::vector<C> v(static_cast<size_t>(n));
    const bool sourcesFeedPorts = model.problemKind != 'S';
    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const C volts(model.sourceVoltage(s).re, model.sourceVoltage(s).im);
        const int q = sourcesFeedPorts ? sys.portIndex(p) : -1;
        if (q >= 0) {
            fixed[static_cast<size_t>(q)] = true;
            fixedVoltage[static_cast<size_t>(q)] += volts;
        } else {
            v[static_cast<size_t>(p - 1)] += (isGroundPulse(model, p) ? 2.0 : 1.0) * volts;
        }
    }
    // The currents with every port shorted (its voltage 0).
    solveWithFactors(model, v.data());
    for (C& x : v) x = ampereOf(x, model.matrixScale);

    SmallSystem s = smallSystem(model, fixed, fixedVoltage, v);
    sys.excitationSolved = solveSmall(s);
    sys.portVoltage.assign(ports, C(0.0, 0.0));
    sys.portCurrent.assign(2 * model.networks.size(), C(0.0, 0.0));
    if (!sys.excitationSolved) return;
    for (size_t q = 0; q < ports; ++q) sys.portVoltage[q] = s.rhs[q];
    for (size_t k = 0; k < 2 * model.networks.size(); ++k) sys.portCurrent[k] = s.rhs[ports + k];
    for (int k = 0; k < n; ++k) {
        C current = v[static_cast<size_t>(k)];
        for (size_t q = 0; q < ports; ++q) current += sys.response[q * n + k] * sys.portVoltage[q];
        model.pulseCurrent(k + 1) = BasicComplex<double>{current.real(), current.imag()};
    }
}

std::complex<double> currentIntoNetworks(const PreciseModelState& model, int pulse) {
    const NetworkSystem& sys = model.networkSystem;
    C sum(0.0, 0.0);
    if (sys.portCurrent.size() != 2 * model.networks.size()) return sum;
    for (size_t k = 0; k < model.networks.size(); ++k) {
        if (model.networks[k].pulseOne == pulse) sum += sys.portCurrent[2 * k];
        if (model.networks[k].pulseTwo == pulse) sum += sys.portCurrent[2 * k + 1];
    }
    return sum;
}

}  // namespace zantrix
