/*
 * Turns each network between two pulses into two linear equations in V1, V2, i1 and i2, each row
 * summing to zero. relateNetworks overwrites every network's relation, using the admittances of a
 * two-port or the electrical length of a line. It reads the wave number and, for lines without a
 * positive length, the pulse centres, so it must run again after these change.
 */
#include "setup/networks.h"

#include <cmath>

namespace zantrix {

// The chain form never divides by sin theta, so a line of whole half waves still gives finite
// rows; z0 must not be zero. With z0 = 50, theta = pi/2 and no shunts, the first row reads V1 +
// j50 i2 = 0.
NetworkRelation lineRelation(double z0, double theta, bool crossed, std::complex<double> shuntOne,
                             std::complex<double> shuntTwo) {
    using C = std::complex<double>;
    const C a(std::cos(theta), 0.0);       // A = D
    const C b(0.0, z0 * std::sin(theta));  // B = j z0 sin
    const C c(0.0, std::sin(theta) / z0);  // C = j sin / z0
    // With i2' = i2 - shuntTwo V2 and i1' = i1 - shuntOne V1:
    //   V1 - (A + B shuntTwo) V2 + B i2 = 0
    //   -shuntOne V1 - (C + A shuntTwo) V2 + i1 + A i2 = 0
    NetworkRelation r{{{C(1.0, 0.0), -(a + b * shuntTwo), C(0.0, 0.0), b},
                       {-shuntOne, -(c + a * shuntTwo), C(1.0, 0.0), a}}};
    if (crossed)
        for (auto& row : r) {
            // V2 and i2 flip together, so shuntTwo keeps its sign at that end.
            row[1] = -row[1];
            row[3] = -row[3];
        }
    return r;
}

// y12 fills both off-diagonal places: the two-port is reciprocal.
NetworkRelation twoPortRelation(std::complex<double> y11, std::complex<double> y12,
                                std::complex<double> y22) {
    using C = std::complex<double>;
    return NetworkRelation{
        {{-y11, -y12, C(1.0, 0.0), C(0.0, 0.0)}, {-y12, -y22, C(0.0, 0.0), C(1.0, 0.0)}}};
}

namespace {

template <typename Real>
double centreDistance(const BasicModelState<Real>& model, int one, int two) {
    const int p = pulseCentrePoint(model, one);
    const int q = pulseCentrePoint(model, two);
    const double dx = double(model.pointX(p)) - double(model.pointX(q));
    const double dy = double(model.pointY(p)) - double(model.pointY(q));
    const double dz = double(model.pointZ(p)) - double(model.pointZ(q));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

template <typename Real>
void relateNetworks(BasicModelState<Real>& model) {
    for (PulseNetwork& n : model.networks) {
        if (n.kind == PulseNetwork::Kind::TwoPort) {
            n.relation = twoPortRelation(n.y11, n.y12, n.y22);
            continue;
        }
        const double length =
            n.length > 0.0 ? n.length : centreDistance(model, n.pulseOne, n.pulseTwo);
        // In radians; a velocity factor of 0.5 doubles the angle.
        const double theta = double(model.waveNumber) / n.velocityFactor * length;
        n.relation = lineRelation(n.impedance, theta, n.crossed, n.shuntOne, n.shuntTwo);
    }
}

template void relateNetworks(BasicModelState<float>&);
template void relateNetworks(BasicModelState<double>&);

}  // namespace zantrix
