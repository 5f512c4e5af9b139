#pragma once
// The pattern section of OUTPUT: power gain of an antenna in dB, or radar
// cross section of a scatterer in dBsm, for the horizontal (E-phi) and the
// vertical (E-theta) component with their phases, over the zenith and
// azimuth grid of the output options.

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "core/arithmetic.h"
#include "core/dialogue.h"
#include "core/model_state.h"
#include "core/numeric.h"
#include "core/pattern_level.h"
#include "farfield/far_field.h"

namespace zantrix {

// One direction of the pattern: its angles in degrees and the level and phase
// of the horizontal (E-phi) and the vertical (E-theta) component.
template <typename Real>
struct BasicPatternPoint {
    Real zenith = Real(0);
    Real azimuth = Real(0);
    BasicComponentLevel<Real> horizontal;
    BasicComponentLevel<Real> vertical;
};
using PatternPoint = BasicPatternPoint<float>;

// The normalisation of the levels: 4 pi for a scatterer (problemKind "S"),
// otherwise 0.016678 / inputPower. False, with nothing set, for an antenna
// whose inputPower is not above zero: it has no gain to normalise.
template <typename Real>
bool patternNormalisation(const BasicModelState<Real>& model, Real& norm);

// Hands every direction of the pattern to sink(const BasicPatternPoint<Real>&)
// in the order of the report's rows: all zenith angles of the first azimuth,
// then of the next, the angles being accumulated sums of their increments in
// the arithmetic's reals. Returns false, handing over nothing, when
// patternNormalisation does. Reads the ranges and what farFieldAt reads;
// changes nothing in the model. The default arithmetic evaluates the fields
// of a run of zenith angles together from a plan of the model (farFieldsAt),
// the precise one each direction as written (farFieldsWritten: blocks of
// directions on the model's threads when that pays).
template <typename Real, class Sink>
bool forEachPatternPoint(const BasicModelState<Real>& model, Sink&& sink) {
    using W = Wide<Real>;
    Real norm = Real(0);
    if (!patternNormalisation(model, norm)) return false;

    Real phi = model.azimuthStart;
    if constexpr (std::is_same_v<Real, float>) {
        const FarFieldPlan plan(model);
        constexpr int kRun = 4 * kFarFieldGroup;
        for (int ia = 1; ia <= model.azimuthCount; ++ia) {
            float theta = model.zenithStart;
            for (int iz = 1; iz <= model.zenithCount; iz += kRun) {
                const int count =
                    model.zenithCount - iz + 1 < kRun ? model.zenithCount - iz + 1 : kRun;
                float thetas[kRun], phis[kRun];
                for (int j = 0; j < count; ++j) {
                    thetas[j] = theta;
                    phis[j] = phi;
                    theta = S(W(theta) + W(model.zenithStep));
                }
                FarField fields[kRun];
                farFieldsAt(plan, thetas, phis, count, fields);
                for (int j = 0; j < count; ++j) {
                    sink(PatternPoint{thetas[j], phi,
                                      componentLevel(fields[j].ePhi, norm, model.degToRad),
                                      componentLevel(fields[j].eTheta, norm, model.degToRad)});
                }
            }
            phi = S(W(phi) + W(model.azimuthStep));
        }
    } else {
        // The directions in the rows' order, a block at a time, their fields
        // evaluated together (on threads when that pays), then handed over.
        // (As large as the pattern where it is smaller: a block's tables
        // of 4096 directions would be mapped and unmapped for it.)
        const int kBlock = std::min(4096, std::max(1, model.zenithCount * model.azimuthCount));
        std::vector<Real> thetas, phis;
        std::vector<BasicFarField<Real>> fields(static_cast<size_t>(kBlock));
        thetas.reserve(static_cast<size_t>(kBlock));
        phis.reserve(static_cast<size_t>(kBlock));
        auto flush = [&] {
            const int count = static_cast<int>(thetas.size());
            farFieldsWritten(model, thetas.data(), phis.data(), count, fields.data());
            for (int j = 0; j < count; ++j) {
                const BasicFarField<Real>& field = fields[static_cast<size_t>(j)];
                sink(BasicPatternPoint<Real>{thetas[static_cast<size_t>(j)],
                                             phis[static_cast<size_t>(j)],
                                             componentLevel(field.ePhi, norm, model.degToRad),
                                             componentLevel(field.eTheta, norm, model.degToRad)});
            }
            thetas.clear();
            phis.clear();
        };
        for (int ia = 1; ia <= model.azimuthCount; ++ia) {
            Real theta = model.zenithStart;
            for (int iz = 1; iz <= model.zenithCount; ++iz) {
                thetas.push_back(theta);
                phis.push_back(phi);
                if (static_cast<int>(thetas.size()) == kBlock) flush();
                theta = S(W(theta) + W(model.zenithStep));
            }
            phi = S(W(phi) + W(model.azimuthStep));
        }
        flush();
    }
    return true;
}

// The power radiated by an antenna over its input power: the gain of
// forEachPatternPoint's normalisation integrated over the sphere, or over
// the upper half-space over a ground (environment 2 or 3), divided by 4 pi.
// By a fixed rule of its own, whatever the pattern ranges: Gauss-Legendre
// in cos theta (kEfficiencyZenithNodes nodes a hemisphere) and the periodic
// trapezoid rule in phi (kEfficiencyAzimuthNodes). The power pattern of a
// structure spanning D wavelengths (with its image) varies as a polynomial
// of degree about 2 pi D in cos theta and a trigonometric one of that degree
// in phi, which the rules integrate exactly up to degree 95: to the
// rounding for D up to about 7 wavelengths, and closely beyond. 1 for a
// lossless antenna; over a real ground less by the
// power the ground absorbs, with conductors of finite conductivity less by
// their heat. Negative when undefined (no input power, or a scatterer).
constexpr int kEfficiencyZenithNodes = 48;
constexpr int kEfficiencyAzimuthNodes = 96;
double radiationEfficiency(const PreciseModelState& model);

// The line " Efficiency = ..." of the report, written after the source data
// in the precise arithmetic when the model has a loss of its own: a real
// ground or a wire of finite conductivity. Nothing otherwise.
void writeEfficiency(const PreciseModelState& model, Dialogue& dialogue);
// The same with the efficiency already computed (radiationEfficiency).
void writeEfficiency(const PreciseModelState& model, Dialogue& dialogue, double efficiency);
// Whether the model has a loss of its own (a real ground, a wire of finite
// conductivity): where writeEfficiency writes its line.
bool hasLoss(const PreciseModelState& model);

// The average gain of a full pattern: when the pattern's zenith angles run
// from 0 to 180 degrees (over a ground: from 0 to at least 90, the rows
// beyond 90 left out) and its azimuths make a whole turn (count x step =
// 360, or (count - 1) x step = 360 with the last one repeating the first),
// the gains of its rows integrated by the trapezoid rule with the weight
// sin theta and divided by 4 pi; negative for any other pattern. 1 for a
// lossless antenna in free space or over a perfect ground. `gains` holds the
// linear gains in the rows' order (all zenith angles of the first azimuth,
// then of the next).
template <typename Real>
double averageGain(const BasicModelState<Real>& model, const std::vector<double>& gains);

// Writes the pattern section to OUTPUT only: two blank records, the title,
// a blank record, the column heading, then one row per direction, all
// zenith angles of the first azimuth, then of the next, the angles being
// accumulated single-precision sums of their increments (forEachPatternPoint).
// Reads problemKind ("S" scatterer, anything else antenna), inputPower, the
// ranges and what farFieldAt reads; changes nothing in the model.
//
// An antenna with inputPower not above zero has no gain to normalise: the
// title and heading are written and one line saying so stands in place of
// the rows. In the precise arithmetic a full pattern (averageGain) ends
// with the line " Average gain = ...".
// Written once for both arithmetics.
template <typename Real>
void writePattern(const BasicModelState<Real>& model, Dialogue& dialogue);

// The same section from the directions forEachPatternPoint handed over
// (`points`, in its order) and what it returned (`defined`), for a caller
// that keeps them too: the pattern is not evaluated again.
void writePattern(const PreciseModelState& model, Dialogue& dialogue,
                  const std::vector<BasicPatternPoint<double>>& points, bool defined);

}  // namespace zantrix
