#pragma once
// Potential integrals already evaluated during one assembly, by the exact
// operands of their quadrature.
//
// The quadrature of an integral reads only its plan: the source wire's
// direction cosines, the offset A and the base distance, the integrated
// length, the rule, the factor, the signs of the pass, half and ground pulse
// (and the wave number and the Gauss table, fixed while a matrix is
// assembled). Two plans with the same bits give the same integral to the
// bit. A structure of repeated parts (parallel elements, equal spacings,
// wires along one axis) asks the same quadratures again and again from
// different pulse pairs; the memo hands back the stored result instead.
//
// The memo has a fixed capacity: when the slots a key may use are full, the
// tenant of its first slot gives way. A miss only costs the evaluation,
// never a different value.

#include <cstdint>
#include <memory>

#include "matrix/potential_integral.h"
#include "run/model_state.h"

namespace zantrix {

class IntegralMemo {
public:
    // Made for the wires of one model as they are now; capacityLog2: the
    // memo holds up to 2^capacityLog2 integrals.
    explicit IntegralMemo(const ModelState& model, int capacityLog2 = kDefaultCapacityLog2);

    // The integral of a plan over source wire `wire`: the stored one when a
    // plan with exactly these operands was evaluated before, otherwise
    // integratePlan's, then stored.
    Potential integrate(const ModelState& model, IntegralPlan& plan, int wire);

    static constexpr int kDefaultCapacityLog2 = 14;

private:
    // The operands of a quadrature: A, the base distance and the length by
    // their bits (so -0.0 and +0.0 differ, as they may in the result), and
    // one word for the direction of the source wire (the first wire with the
    // same direction cosines, bit for bit), the rule and the four signs.
    struct Key {
        uint32_t word[6];
    };
    // An empty slot's last key word is all ones, which no key forms (its
    // highest bit in use is bit 19).
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot {
        Key key;
        Potential value;
    };
    static constexpr int kProbes = 8;

    // False when a sign or the rule is not one the assembly forms; such a
    // plan is evaluated without the memo.
    inline bool keyOf(const IntegralPlan& plan, int wire, Key& key) const;

    uint32_t mask_;
    std::unique_ptr<Slot[]> slots_;
    uint8_t directionOf_[kMaxWires + 1] = {};
};

}  // namespace zantrix
