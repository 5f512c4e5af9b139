#pragma once
// The loaded system joined by transmission lines and two-ports.
//
// Beyond the pulse currents the system has the voltage of every port pulse
// and the two port currents of every network (core/network.h). Its rows:
//   - each pulse's equation, a port's voltage V driving the pulse's gap as
//     a source's voltage does (m V, m = 2 on a ground pulse), so that with
//     a load on the same pulse the gap and the load in series lie across
//     the port, the current through both the pulse current;
//   - at each port pulse, the currents at the gap: the pulse current I and
//     the currents into every network port on that pulse add up to 0
//     (I + sum i = 0), unless an antenna's voltage source is on that pulse;
//     the source then lies across the gap and the ports together, its row
//     is V = the source's voltage, and the source's current is I + sum i
//     (a scatterer's incident field stays in series with every gap);
//   - the two relations of each network at the frequency.
//
// The system is eliminated in blocks: the loaded matrix keeps its LU
// factors (factorMatrix), and factorNetworks keeps, for every port pulse,
// the pulse currents a volt on that port drives. A solution then takes one
// solution of the loaded matrix for the sources that are not on ports and
// a small dense system in the port voltages and currents, so that a new
// excitation reuses the factors whichever pulses its sources are on.

#include "solution/linear_solver.h"

namespace zantrix {

// Solves, for the excitation of the model, the pulse currents, the port
// voltages and the network currents (networkSystem.portVoltage and
// portCurrent). With networkSystem.excitationSolved false (the sources fix
// port voltages the networks cannot take) every current is 0.
void currentsWithNetworks(PreciseModelState& model);

// The current the networks draw from pulse p's port (amperes): the sum of
// the latest currents into every network port on that pulse; 0 when the
// pulse is no port.
std::complex<double> currentIntoNetworks(const PreciseModelState& model, int pulse);

}  // namespace zantrix
