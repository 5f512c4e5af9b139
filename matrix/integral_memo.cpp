#include "matrix/integral_memo.h"

#include <cstring>

#include "core/numeric.h"

namespace zantrix {

IntegralMemo::IntegralMemo(const ModelState& model, int capacityLog2)
    : mask_((uint32_t{1} << capacityLog2) - 1u),
      slots_(new Slot[size_t{1} << capacityLog2]) {
    for (uint32_t i = 0; i <= mask_; ++i) slots_[i].key.word[7] = kEmpty;
    auto same = [&](const auto& table, int v, int w) {
        return floatBits(table(v)) == floatBits(table(w));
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
        wireClass_[w] = static_cast<uint8_t>(first);
    }
}

int IntegralMemo::capacityFor(const ModelState& model) {
    const long pulses = model.pulseCount;
    const long passes = model.environment == 2 ? 2 : 1;
    const long wanted = 2 * 6 * pulses * pulses * passes;
    int log2 = 4;
    while (log2 < kDefaultCapacityLog2 && (long{1} << log2) < wanted) ++log2;
    return log2;
}

[[gnu::always_inline]] inline bool IntegralMemo::keyOf(const IntervalPlacement& at, Key& key) const {
    // The signs by their sign bits, once their magnitudes are checked: 1 for
    // the pass, 2 for the half direction, 1 for the ground sign.
    const uint32_t image = floatBits(at.imageSign);
    const uint32_t half = floatBits(at.halfDirection);
    if ((image & 0x7FFFFFFFu) != floatBits(1.0f) || (half & 0x7FFFFFFFu) != floatBits(2.0f) ||
        (at.groundSign != 1 && at.groundSign != -1) || at.wire < 1 || at.wire > kMaxWires ||
        at.scaleExponent < -127 || at.scaleExponent > 128)
        return false;
    // The plan reads the positions only through their difference, taken in
    // the extended format; it stands in the key when it is a single.
    const long double segments =
        static_cast<long double>(at.toPosition) - static_cast<long double>(at.fromPosition);
    const float segmentsSingle = static_cast<float>(segments);
    if (static_cast<long double>(segmentsSingle) != segments) return false;
    key.word[0] = floatBits(at.ax);
    key.word[1] = floatBits(at.ay);
    key.word[2] = floatBits(at.az);
    key.word[3] = floatBits(at.bx);
    key.word[4] = floatBits(at.by);
    key.word[5] = floatBits(at.bz);
    key.word[6] = floatBits(segmentsSingle);
    key.word[7] = static_cast<uint32_t>(wireClass_[at.wire]) | (image >> 31) << 8 |
                  (half >> 31) << 9 | static_cast<uint32_t>(at.groundSign < 0) << 10 |
                  static_cast<uint32_t>(at.observationFraction > 0.0f) << 11 |
                  static_cast<uint32_t>(at.scaleExponent + 127) << 12;
    return true;
}

Potential IntegralMemo::integrate(const ModelState& model, const IntervalPlacement& at) {
    Key key;
    if (!keyOf(at, key)) {
        IntegralPlan plan = finishPlan(model, at);
        return integratePlan(model, plan);
    }
    uint64_t pairs[4];
    std::memcpy(pairs, key.word, sizeof pairs);
    const uint64_t h =
        ((((pairs[0] * 0x9E3779B97F4A7C15u) ^ pairs[1]) * 0xC2B2AE3D27D4EB4Fu ^ pairs[2]) *
             0x165667B19E3779F9u ^
         pairs[3]) *
        0x9E3779B97F4A7C15u;
    const uint32_t home = static_cast<uint32_t>(h >> 40);
    Slot* free = nullptr;
    for (uint32_t probe = 0; probe < kProbes; ++probe) {
        Slot& slot = slots_[(home + probe) & mask_];
        if (slot.key.word[7] == kEmpty) {
            free = &slot;
            break;
        }
        uint64_t held[4];
        std::memcpy(held, slot.key.word, sizeof held);
        if (held[0] == pairs[0] && held[1] == pairs[1] && held[2] == pairs[2] &&
            held[3] == pairs[3])
            return slot.value;
    }
    // Not held: planned, evaluated, and stored in the first free slot of the
    // key, or in place of the first slot's tenant when all are taken.
    IntegralPlan plan = finishPlan(model, at);
    Slot& target = free ? *free : slots_[home & mask_];
    target.key = key;
    target.value = integratePlan(model, plan);
    return target.value;
}

}  // namespace zantrix
