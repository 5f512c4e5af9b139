#include "matrix/integral_memo.h"

#include <cstring>

#include "run/numeric.h"

namespace zantrix {

IntegralMemo::IntegralMemo(const ModelState& model, int capacityLog2)
    : mask_((uint32_t{1} << capacityLog2) - 1u),
      slots_(new Slot[size_t{1} << capacityLog2]) {
    for (uint32_t i = 0; i <= mask_; ++i) slots_[i].key.word[5] = kEmpty;
    for (int w = 1; w <= model.wireCount; ++w) {
        int same = w;
        for (int v = 1; v < w; ++v) {
            if (floatBits(model.wireDirX(v)) == floatBits(model.wireDirX(w)) &&
                floatBits(model.wireDirY(v)) == floatBits(model.wireDirY(w)) &&
                floatBits(model.wireDirZ(v)) == floatBits(model.wireDirZ(w))) {
                same = v;
                break;
            }
        }
        directionOf_[w] = static_cast<uint8_t>(same);
    }
}

bool IntegralMemo::keyOf(const IntegralPlan& plan, int wire, Key& key) const {
    const KernelContext& k = plan.kernel;
    // The signs by their sign bits, once their magnitudes are checked: 1 for
    // the pass, 2 for the half direction, 1 for the ground sign; the factor
    // is 1 or 2 (its lowest exponent bit tells which).
    const uint32_t image = floatBits(k.imageSign);
    const uint32_t half = floatBits(k.halfDirection);
    const uint32_t factor = floatBits(plan.factor);
    const uint32_t one = floatBits(1.0f), two = floatBits(2.0f);
    if ((image & 0x7FFFFFFFu) != one || (half & 0x7FFFFFFFu) != two ||
        (factor != one && factor != two) || (k.groundSign != 1 && k.groundSign != -1) ||
        plan.firstEntry < 0 || plan.firstEntry > 255 || wire < 1 || wire > kMaxWires)
        return false;
    key.word[0] = floatBits(k.ax);
    key.word[1] = floatBits(k.ay);
    key.word[2] = floatBits(k.az);
    key.word[3] = floatBits(k.baseDistance);
    key.word[4] = floatBits(plan.length);
    key.word[5] = static_cast<uint32_t>(directionOf_[wire]) |
                  static_cast<uint32_t>(plan.firstEntry) << 8 | (image >> 31) << 16 |
                  (half >> 31) << 17 | static_cast<uint32_t>(k.groundSign < 0) << 18 |
                  static_cast<uint32_t>(factor == two) << 19;
    return true;
}

Potential IntegralMemo::integrate(const ModelState& model, IntegralPlan& plan, int wire) {
    Key key;
    if (!keyOf(plan, wire, key)) return integratePlan(model, plan);
    uint64_t pairs[3];
    std::memcpy(pairs, key.word, sizeof pairs);
    const uint64_t h = (((pairs[0] * 0x9E3779B97F4A7C15u) ^ pairs[1]) * 0xC2B2AE3D27D4EB4Fu ^
                        pairs[2]) *
                       0x165667B19E3779F9u;
    const uint32_t home = static_cast<uint32_t>(h >> 40);
    Slot* free = nullptr;
    for (uint32_t probe = 0; probe < kProbes; ++probe) {
        Slot& slot = slots_[(home + probe) & mask_];
        if (slot.key.word[5] == kEmpty) {
            free = &slot;
            break;
        }
        uint64_t held[3];
        std::memcpy(held, slot.key.word, sizeof held);
        if (held[0] == pairs[0] && held[1] == pairs[1] && held[2] == pairs[2]) return slot.value;
    }
    // Not held: evaluated, and stored in the first free slot of the key, or
    // in place of the first slot's tenant when all are taken.
    Slot& target = free ? *free : slots_[home & mask_];
    target.key = key;
    target.value = integratePlan(model, plan);
    return target.value;
}

}  // namespace zantrix
