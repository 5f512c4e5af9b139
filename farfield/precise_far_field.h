#pragma once
// The precise arithmetic's far field, gathered once for a block of
// directions: the method's far field as written (farFieldWritten), the same
// operations in the same order of summation, with the sines and cosines of
// the phases and of the element factors' arguments taken for a whole
// direction at once from core/batch_sincos.h instead of one library call
// each. Those differ from the library's by at most about an ulp, so a field
// may differ from farFieldWritten's in its last bits; the sums and the
// rule are the same.

#include <vector>

#include "core/model_state.h"
#include "farfield/far_field.h"

namespace zantrix {

class PreciseFarFieldPlan {
public:
    // Gathers the pulses, currents, phase points and elements of `model` as
    // it is now (a copy: changing the model afterwards changes nothing).
    explicit PreciseFarFieldPlan(const PreciseModelState& model);

    // What one evaluation needs besides the plan; one per thread.
    struct Scratch {
        std::vector<double> angle, sine, cosine, factor;
    };

    // The field in the direction (theta, phi), degrees.
    BasicFarField<double> field(double theta, double phi, Scratch& scratch) const;

    // fields[i] = field(theta[i], phi[i]) for i < count, the same bits: four
    // directions side by side in AVX2 vectors when the processor has them
    // (every lane the operations of field in their order), the rest one by
    // one.
    void fields(const double* theta, const double* phi, int count, BasicFarField<double>* out,
                Scratch& scratch) const;

private:
    // Four directions, lane by lane; scratch.factor holds four factors each.
    void fieldsOfFour(const double* theta, const double* phi, BasicFarField<double>* out,
                      Scratch& scratch) const;

    // One element of a pulse: its wire's direction, its weight (+-0.5, or 1
    // for the whole element of a ground pulse) and the element factor it
    // takes, by index into the pass's factors.
    struct Element {
        double dx, dy, dz, weight;
        int factor;
        bool ground;  // the horizontal parts are not summed
    };
    // A pulse of one pass: phase point (z mirrored in the image pass),
    // current, and its elements [firstElement, next pulse's firstElement).
    struct Pulse {
        double x, y, zg;
        double currentRe, currentIm;
        int firstElement;
    };
    // An element factor of one pass: 2 sin(u a) / u with u from the wire's
    // direction and the weight, a = segment length times k / 2.
    struct Factor {
        double dx, dy, dz, weight, a;
    };
    struct Pass {
        double g = 1.0;
        std::vector<Pulse> pulses;  // with a last entry that only ends the elements
        std::vector<Element> elements;
        std::vector<Factor> factors;
    };

    double waveNumber_, degToRad_, fieldConstant_;
    std::vector<Pass> passes_;
};

}  // namespace zantrix
