#pragma once
// Potential integrals already evaluated during one assembly, by the exact
// operands they are made from.
//
// An integral follows from its plan, and the plan from a few operands: the
// offset A of the observation point, the signs of the pass, half and ground
// pulse, the rule chosen by distance (its Gauss-Legendre rule, doubling
// factor and integrated length, intervalRule: the offset B, the midpoint and
// the coordinate scale enter only through it) and the source wire's
// direction cosines, segment length and radius (the wave number and the
// Gauss table are fixed while a matrix is assembled). Two integrals whose
// operands have the same bits are equal to the bit. A structure of repeated
// parts (parallel elements, equal spacings, wires along one axis) asks for
// the same integrals again and again from different pulse pairs; the memo
// hands back the stored result instead of planning and evaluating it again.
//
// The memo has a fixed capacity: when the slots a key may use are full, the
// tenant of its first slot gives way. A miss only costs the evaluation,
// never a different value: a hit is decided by the whole key, bit for bit.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/model_state.h"
#include "matrix/potential_integral.h"

namespace zantrix {

template <typename Real>
class BasicIntegralMemo {
public:
    using Model = BasicModelState<Real>;
    using Placement = BasicIntervalPlacement<Real>;

    // Made for the wires of one model as they are now; capacityLog2: the
    // memo holds up to 2^capacityLog2 integrals.
    explicit BasicIntegralMemo(const Model& model, int capacityLog2 = kDefaultCapacityLog2);

    // The integral of a placed interval: its rule chosen (intervalRule),
    // then the stored integral when one with exactly these operands was
    // evaluated before, otherwise planned (finishPlan) and evaluated
    // (integratePlan), then stored.
    BasicPotential<Real> integrate(const Model& model, const Placement& at);
    // The same with the rule already chosen by intervalRule for `at`.
    BasicPotential<Real> integrate(const Model& model, const Placement& at,
                                   const BasicIntervalRule<Real>& rule);

    static constexpr int kDefaultCapacityLog2 = 13;

    // How many integrals were asked for, and how many of them were handed
    // back from the memo.
    long lookups() const { return lookups_; }
    long hits() const { return hits_; }

    // The capacity worth having for an assembly of the model as it is now:
    // in the default arithmetic room for twice the integrals it can ask for
    // (six per entry and pass), in the precise one (which asks only for the
    // intervals near each row) for four a row and pass; at least 2^4 and at
    // most the default, so that a small structure does not clear or touch
    // a memory it never fills.
    static int capacityFor(const Model& model);

private:
    // A word of a key holds the bits of one real.
    using Word = std::conditional_t<sizeof(Real) == 4, uint32_t, uint64_t>;
    static_assert(sizeof(Word) == sizeof(Real), "a key word holds one real");
    // The offset A by its bits (so -0.0 and +0.0 differ, as they may in the
    // result), and one word for the source wire (the first wire with the
    // same direction cosines, segment length and radius, bit for bit), the
    // three signs, the rule, the factor and the interval's length in half
    // segments (the integrated length is that times the wire's segment
    // length, or half a segment where the factor is 2).
    static constexpr int kWords = 4;
    struct Key {
        Word word[kWords];
    };
    // A slot holds its key and integral without initial values, so that a
    // page of slots is first touched when an integral is stored in it: 48
    // bytes in the precise arithmetic, 24 in the default one.
    struct Slot {
        Key key;
        Real re, im;
    };
    static_assert(std::is_trivially_default_constructible_v<Slot>, "slots start untouched");
    static constexpr int kProbes = 8;

    // False when a sign is not one the assembly forms, or the wire's class
    // or the length in half segments does not fit its field (a length that
    // is not a positive whole number of half segments, too); such an
    // interval is evaluated without the memo.
    bool keyOf(const Placement& at, const BasicIntervalRule<Real>& rule, Key& key) const;

    long lookups_ = 0;
    long hits_ = 0;
    uint32_t mask_;
    // By slot: 16 bits of the hash of the key stored there, never zero, or
    // zero for an empty slot. The probes read these (2 bytes a slot, a table
    // that stays in the cache) and compare a whole key only where the tag
    // agrees; a slot of a different key is seldom read.
    std::unique_ptr<uint16_t[]> tags_;
    std::unique_ptr<Slot[]> slots_;
    std::vector<uint32_t> wireClass_;  // by wire number, from 1
};

using IntegralMemo = BasicIntegralMemo<float>;

}  // namespace zantrix
