#pragma once
// Transmission lines and two-ports at the model's frequency: each network
// as two linear relations between its port voltages and currents (the sign
// conventions of core/network.h).

#include <array>
#include <complex>

#include "core/model_state.h"

namespace zantrix {

using NetworkRelation = std::array<std::array<std::complex<double>, 4>, 2>;

// A lossless line of characteristic impedance z0 and electrical length
// theta = beta l (radians), in the chain form from port two to port one,
//     V1 = cos(theta) V2 + j z0 sin(theta) (-i2')
//     i1' = j sin(theta) / z0 V2 + cos(theta) (-i2')
// where i1', i2' are the currents into the line itself at ports one and two
// (-i2' leaves it at port two, toward the load). The shunt admittances lie
// across the ports outside the line: i1 = shuntOne V1 + i1', i2 = shuntTwo
// V2 + i2'. A crossed line reverses port two: V2 and i2 change sign in both
// rows (a shunt across port two is the same either way round). Every
// coefficient stays finite at every length, where the admittance form
// would not at whole half waves.
NetworkRelation lineRelation(double z0, double theta, bool crossed, std::complex<double> shuntOne,
                             std::complex<double> shuntTwo);

// A two-port of short-circuit admittances: i1 = y11 V1 + y12 V2 and
// i2 = y12 V1 + y22 V2.
NetworkRelation twoPortRelation(std::complex<double> y11, std::complex<double> y12,
                                std::complex<double> y22);

// Every network of the model at its frequency: sets `relation` of each.
// A line's phase constant is waveNumber / velocityFactor; a line length of
// 0 or less stands for the straight distance between the centres of its
// two pulses. Reads waveNumber, the point table and pulseWire. With no
// networks (always in the default arithmetic) nothing is done.
template <typename Real>
void relateNetworks(BasicModelState<Real>& model);

}  // namespace zantrix
