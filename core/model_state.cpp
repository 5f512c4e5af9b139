#include "core/model_state.h"

#include "core/arithmetic.h"

namespace zantrix {

namespace {

// Gauss-Legendre rules moved to [-1/2, 1/2]: node, weight pairs of the
// 2-point rule (entries 1..2), the 4-point rule (3..6) and the 8-point rule
// (7..14). Each is the published value halved, rounded to single precision.
constexpr float kGaussValues[kGaussTableSize] = {
    0.28867513f, 0.5f,                                                 //
    0.43056816f, 0.17392743f,  0.16999052f, 0.32607257f,               //
    0.48014492f, 0.050614268f, 0.39833325f, 0.11119052f, 0.26276621f,  //
    0.15685332f, 0.091717318f, 0.18134189f};

// The same rules to double precision, for the precise arithmetic.
constexpr double kGaussValuesPrecise[kGaussTableSize] = {
    0.28867513459481287, 0.5,  //
    0.4305681557970263,  0.17392742256872692,
    0.16999052179242813, 0.32607257743127305,  //
    0.48014492824876814, 0.05061426814518813,
    0.39833323870681336, 0.11119051722668724,  //
    0.2627662049581645,  0.15685332293894363,
    0.0917173212478249,  0.181341891689181};

// Polynomial coefficients of the complete elliptic integral of the first kind.
constexpr Literal kEllipticA[kEllipticTerms] = {ZK(1.3862944), ZK(0.096663438), ZK(0.035900921),
                                                ZK(0.037425637), ZK(0.01451196)};
constexpr Literal kEllipticB[kEllipticTerms] = {ZK(0.5), ZK(0.12498594), ZK(0.068802491),
                                                ZK(0.033283599), ZK(0.0044178702)};

}  // namespace

template <typename Real>
void setStartUpConstants(BasicModelState<Real>& model) {
    using W = Wide<Real>;
    for (int i = 1; i <= kGaussTableSize; ++i) {
        if constexpr (std::is_same_v<Real, float>) {
            model.gaussTable(i) = kGaussValues[i - 1];
        } else {
            model.gaussTable(i) = kGaussValuesPrecise[i - 1];
        }
    }
    for (int i = 1; i <= kEllipticTerms; ++i) {
        model.ellipticCoefA(i) = lit<Real>(kEllipticA[i - 1]);
        model.ellipticCoefB(i) = lit<Real>(kEllipticB[i - 1]);
    }
    model.fieldConstant = lit<Real>(ZK(29.979221));
    model.loadCount = 0;
    model.pi = S(W(ZK(4.0)) * W(atanOf(lit<Real>(ZK(1.0)))));
    model.degToRad = S(W(model.pi) / W(ZK(180.0)));
}

template void setStartUpConstants(BasicModelState<float>& model);
template void setStartUpConstants(BasicModelState<double>& model);

}  // namespace zantrix
