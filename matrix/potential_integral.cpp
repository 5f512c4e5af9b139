#include "matrix/potential_integral.h"

#include "matrix/kernel.h"

namespace zantrix {

Potential potentialIntegral(const ModelState& model, float obsPosition, float fromPosition,
                            float toPosition, int16_t sourceWire, int16_t columnPulse,
                            int16_t sourceHalf, float imageSign) {
    (void)model, (void)obsPosition, (void)fromPosition, (void)toPosition, (void)sourceWire,
        (void)columnPulse, (void)sourceHalf, (void)imageSign;
    return Potential{};
}

}  // namespace zantrix
