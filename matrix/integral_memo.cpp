#include "matrix/integral_memo.h"

#include <cstring>
#include <type_traits>

#include "core/arithmetic.h"

namespace zantrix {

namespace {

template <typename Word, typename Real>
Word bitsOf(Real r) {
    Word w;
    std::memcpy(&w, &r, sizeof w);
    return w;
}

}  // namespace

template <typename Real>
BasicIntegralMemo<Real>::BasicIntegralMemo(const Model& model, int capacityLog2)
    : mask_((uint32_t{1} << capacityLog2) - 1u),
      tags_(new uint16_t[size_t{1} << capacityLog2]()),
      slots_(new Slot[size_t{1} << capacityLog2]),
      wireClass_(static_cast<size_t>(model.wireCount) + 1, 0u) {
    auto same = [&](const auto& table, int v, int w) {
        return bitsOf<Word>(table(v)) == bitsOf<Word>(table(w));
    };
    for (int w = 1; w <= model.wireCount; ++w) {
        int first = w;
        for (int v = 1; v < w; ++v) {
            if (same(model.wireDirX, v, w) && same(model.wireDirY, v, w) &&
                same(model.wireDirZ, v, w) && same(model.segmentLength, v, w) &&
                same(model.wireRadius, v, w)) {
                first = v;
                break;
            }
        }
        wireClass_[static_cast<size_t>(w)] = static_cast<uint32_t>(first);
    }
}

template <typename Real>
int BasicIntegralMemo<Real>::capacityFor(const Model& model) {
    const long pulses = model.pulseCount;
    const long passes = model.environment == 2 ? 2 : 1;
    // The precise fill asks the memo only for the 4- and 8-point intervals,
    // those of the source pulses near each row: a few new ones a row and
    // pass (about two on bench/ground72).
    const long wanted =
        std::is_same_v<Real, double> ? 4 * pulses * passes : 2 * 6 * pulses * pulses * passes;
    int log2 = 4;
    while (log2 < kDefaultCapacityLog2 && (long{1} << log2) < wanted) ++log2;
    return log2;
}

template <typename Real>
[[gnu::always_inline]] inline bool BasicIntegralMemo<Real>::keyOf(
    const Placement& at, const BasicIntervalRule<Real>& rule, Key& key) const {
    // The signs by their sign bits, once their magnitudes are checked: 1 for
    // the pass, 2 for the half direction, 1 for the ground sign.
    constexpr int kSignBit = 8 * static_cast<int>(sizeof(Word)) - 1;
    constexpr Word kMagnitude = ~(Word{1} << kSignBit);
    const Word image = bitsOf<Word>(at.imageSign);
    const Word half = bitsOf<Word>(at.halfDirection);
    if ((image & kMagnitude) != bitsOf<Word>(Real(1)) ||
        (half & kMagnitude) != bitsOf<Word>(Real(2)) ||
        (at.groundSign != 1 && at.groundSign != -1) || at.wire < 1 ||
        at.wire >= static_cast<int>(wireClass_.size()))
        return false;
    // The wire class in the low bits: 8 of them in the default arithmetic
    // (its written capacity needs no more), 32 in the precise one; then the
    // signs, the factor (1 or 2), the rule (first entry 1, 3 or 7, by its
    // upper two bits) and the length in half segments in the rest.
    constexpr int kClassBits = sizeof(Word) == 4 ? 8 : 32;
    constexpr int kHalvesShift = kClassBits + 6;
    constexpr int kHalvesBits = 8 * static_cast<int>(sizeof(Word)) - kHalvesShift;
    const Word wireClass = static_cast<Word>(wireClass_[static_cast<size_t>(at.wire)]);
    if (wireClass >> (kClassBits - 1) >> 1 != 0) return false;
    // The difference of the positions as the plan forms it, in half
    // segments: a whole number the field holds, or no key.
    using W = Wide<Real>;
    const auto halves = (W(at.toPosition) - W(at.fromPosition)).v * 2;
    if (!(halves >= 1 && halves < static_cast<decltype(halves)>(Word{1} << kHalvesBits)))
        return false;
    const Word halfSegments = static_cast<Word>(halves);
    if (static_cast<decltype(halves)>(halfSegments) != halves) return false;
    key.word[0] = bitsOf<Word>(at.ax);
    key.word[1] = bitsOf<Word>(at.ay);
    key.word[2] = bitsOf<Word>(at.az);
    key.word[3] =
        wireClass | (image >> kSignBit) << kClassBits | (half >> kSignBit) << (kClassBits + 1) |
        static_cast<Word>(at.groundSign < 0) << (kClassBits + 2) |
        static_cast<Word>(rule.factor != Real(1)) << (kClassBits + 3) |
        static_cast<Word>(rule.firstEntry >> 1) << (kClassBits + 4) | halfSegments << kHalvesShift;
    return true;
}

template <typename Real>
BasicPotential<Real> BasicIntegralMemo<Real>::integrate(const Model& model, const Placement& at) {
    return integrate(model, at, intervalRule(model, at));
}

template <typename Real>
BasicPotential<Real> BasicIntegralMemo<Real>::integrate(const Model& model, const Placement& at,
                                                        const BasicIntervalRule<Real>& rule) {
    ++lookups_;
    Key key;
    if (!keyOf(at, rule, key)) {
        BasicIntegralPlan<Real> plan = finishPlan(model, at, rule);
        return integratePlan(model, plan);
    }
    uint64_t h = 0x9E3779B97F4A7C15u;
    constexpr uint64_t kMix[3] = {0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u, 0x9E3779B97F4A7C15u};
    for (int i = 0; i < kWords; ++i) h = (h ^ key.word[i]) * kMix[i % 3];
    h ^= h >> 29;
    const uint32_t home = static_cast<uint32_t>(h >> 40);
    // The tag: 16 bits of the hash below the home's, made non-zero (zero
    // marks an empty slot).
    const uint16_t tag = static_cast<uint16_t>(static_cast<uint16_t>(h >> 8) | 1u);
    int free = -1;
    for (uint32_t probe = 0; probe < kProbes; ++probe) {
        const uint32_t index = (home + probe) & mask_;
        const uint16_t held = tags_[index];
        if (held == 0) {
            free = static_cast<int>(index);
            break;
        }
        if (held != tag) continue;
        const Slot& slot = slots_[index];
        bool same = true;
        for (int i = 0; i < kWords; ++i) same = same && slot.key.word[i] == key.word[i];
        if (same) {
            ++hits_;
            return BasicPotential<Real>{slot.re, slot.im};
        }
    }
    // Not held: planned, evaluated, and stored in the first free slot of the
    // key, or in place of the first slot's tenant when all are taken.
    BasicIntegralPlan<Real> plan = finishPlan(model, at, rule);
    const uint32_t target = free >= 0 ? static_cast<uint32_t>(free) : home & mask_;
    const BasicPotential<Real> value = integratePlan(model, plan);
    tags_[target] = tag;
    slots_[target].key = key;
    slots_[target].re = value.re;
    slots_[target].im = value.im;
    return value;
}

template class BasicIntegralMemo<float>;
template class BasicIntegralMemo<double>;

}  // namespace zantrix
