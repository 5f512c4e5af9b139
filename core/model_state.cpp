#include "core/model_state.h"

#include "core/numeric.h"

namespace zantrix {

namespace {

// Gauss-Legendre rules moved to [-1/2, 1/2]: node, weight pairs of the
// 2-point rule (entries 1..2), the 4-point rule (3..6) and the 8-point rule
// (7..14). Each is the published value halved, rounded to single precision.
constexpr float kGaussValues[kGaussTableSize] = {
    0.28867513f, 0.5f,                                                  //
    0.43056816f, 0.17392743f, 0.16999052f, 0.32607257f,                 //
    0.48014492f, 0.050614268f, 0.39833325f, 0.11119052f, 0.26276621f,  //
    0.15685332f, 0.091717318f, 0.18134189f};

// Polynomial coefficients of the complete elliptic integral of the first kind.
constexpr float kEllipticA[kEllipticTerms] = {1.3862944f, 0.096663438f, 0.035900921f,
                                              0.037425637f, 0.01451196f};
constexpr float kEllipticB[kEllipticTerms] = {0.5f, 0.12498594f, 0.068802491f, 0.033283599f,
                                              0.0044178702f};

}  // namespace

void setStartUpConstants(ModelState& model) {
    for (int i = 1; i <= kGaussTableSize; ++i) model.gaussTable(i) = kGaussValues[i - 1];
    for (int i = 1; i <= kEllipticTerms; ++i) {
        model.ellipticCoefA(i) = kEllipticA[i - 1];
        model.ellipticCoefB(i) = kEllipticB[i - 1];
    }
    model.fieldConstant = 29.979221f;
    model.loadCount = 0;
    model.pi = S(X(4.0f) * X(atanF(1.0f)));
    model.degToRad = S(X(model.pi) / X(180.0f));
}

}  // namespace zantrix
