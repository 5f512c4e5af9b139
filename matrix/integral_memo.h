#pragma once
// Potential integrals already evaluated during one assembly, by the exact
// operands they are made from.
//
// An integral follows from the placement of its interval (the offsets A and
// B of the observation point, the signs of the pass, half and ground pulse,
// the interval's length in segments and whether the observation point is a
// midpoint, and the binary scale of the coordinates that the near-cell
// decision allows for) and from the source wire's direction cosines, segment length and
// radius (the wave number and the Gauss table are fixed while a matrix is
// assembled). Two integrals whose operands have the same bits are equal to
// the bit. A structure of repeated parts (parallel elements, equal spacings,
// wires along one axis) asks for the same integrals again and again from
// different pulse pairs; the memo hands back the stored result instead of
// planning and evaluating it again.
//
// The memo has a fixed capacity: when the slots a key may use are full, the
// tenant of its first slot gives way. A miss only costs the evaluation,
// never a different value.

#include <cstdint>
#include <memory>

#include "matrix/potential_integral.h"
#include "core/model_state.h"

namespace zantrix {

class IntegralMemo {
public:
    // Made for the wires of one model as they are now; capacityLog2: the
    // memo holds up to 2^capacityLog2 integrals.
    explicit IntegralMemo(const ModelState& model, int capacityLog2 = kDefaultCapacityLog2);

    // The integral of a placed interval: the stored one when an interval
    // with exactly these operands was evaluated before, otherwise planned
    // (finishPlan) and evaluated (integratePlan), then stored.
    Potential integrate(const ModelState& model, const IntervalPlacement& at);

    static constexpr int kDefaultCapacityLog2 = 13;

    // The capacity worth having for an assembly of the model as it is now:
    // room for twice the integrals it can ask for (six per entry and pass),
    // at least 2^4 and at most the default, so that a small structure does
    // not clear a memory it never fills.
    static int capacityFor(const ModelState& model);

private:
    // The offsets A and B and the length in segments by their bits (so -0.0
    // and +0.0 differ, as they may in the result), and one word for the
    // source wire (the first wire with the same direction cosines, segment
    // length and radius, bit for bit), the four signs, the midpoint and the
    // coordinate scale.
    struct Key {
        uint32_t word[8];
    };
    // An empty slot's last key word is all ones, which no key forms (its
    // highest bit in use is bit 19).
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot {
        Key key;
        Potential value;
    };
    static constexpr int kProbes = 8;

    // False when a sign is not one the assembly forms, or the length in
    // segments is not a single-precision number; such an interval is
    // evaluated without the memo.
    bool keyOf(const IntervalPlacement& at, Key& key) const;

    uint32_t mask_;
    std::unique_ptr<Slot[]> slots_;
    uint8_t wireClass_[kMaxWires + 1] = {};
};

}  // namespace zantrix
