#pragma once
// The pattern section of OUTPUT: power gain of an antenna in dB, or radar
// cross section of a scatterer in dBsm, for the horizontal (E-phi) and the
// vertical (E-theta) component with their phases, over the zenith and
// azimuth grid of the output options.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Writes the pattern section to OUTPUT only: two blank records, the title,
// a blank record, the column heading, then one row per direction, all
// zenith angles of the first azimuth, then of the next, the angles being
// accumulated single-precision sums of their increments. Reads problemKind
// ("S" scatterer, anything else antenna), inputPower, the ranges and what
// farFieldAt reads; changes nothing in the model.
//
// An antenna with inputPower not above zero has no gain to normalise: the
// title and heading are written and one line saying so stands in place of
// the rows.
// Written once for both arithmetics; the default evaluates the directions
// from a plan of the model (farFieldsAt), the precise one as written
// (farFieldWritten).
template <typename Real>
void writePattern(BasicModelState<Real>& model, Dialogue& dialogue);

}  // namespace zantrix
