#include "matrix/integral_memo.h"

#include <cstring>

#include "run/numeric.h"

namespace zantrix {

namespace {

// The bit of a sign that is +-1 (or +-2 for the half direction), or -1 when
// the value is something else.
int signBit(float value, float magnitude) {
    if (value == magnitude) return 0;
    if (value == -magnitude) return 1;
    return -1;
}

}  // namespace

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
    const int image = signBit(k.imageSign, 1.0f);
    const int half = signBit(k.halfDirection, 2.0f);
    const int ground = k.groundSign == 1 ? 0 : (k.groundSign == -1 ? 1 : -1);
    const int doubled = plan.factor == 1.0f ? 0 : (plan.factor == 2.0f ? 1 : -1);
    if (image < 0 || half < 0 || ground < 0 || doubled < 0 || plan.firstEntry < 0 ||
        plan.firstEntry > 255 || wire < 1 || wire > kMaxWires)
        return false;
    key.word[0] = floatBits(k.ax);
    key.word[1] = floatBits(k.ay);
    key.word[2] = floatBits(k.az);
    key.word[3] = floatBits(k.baseDistance);
    key.word[4] = floatBits(plan.length);
    key.word[5] = static_cast<uint32_t>(directionOf_[wire]) |
                  static_cast<uint32_t>(plan.firstEntry) << 8 |
                  static_cast<uint32_t>(image) << 16 | static_cast<uint32_t>(half) << 17 |
                  static_cast<uint32_t>(ground) << 18 | static_cast<uint32_t>(doubled) << 19;
    return true;
}

Potential IntegralMemo::integrate(const ModelState& model, IntegralPlan& plan, int wire) {
    Key key;
    if (!keyOf(plan, wire, key)) return integratePlan(model, plan);
    uint64_t h = 0;
    for (int i = 0; i < 6; i += 2) {
        const uint64_t pair = uint64_t{key.word[i]} << 32 | key.word[i + 1];
        h = (h ^ pair) * 0x9E3779B97F4A7C15u;
    }
    const uint32_t home = static_cast<uint32_t>(h >> 32);
    Slot* free = nullptr;
    for (uint32_t probe = 0; probe < kProbes; ++probe) {
        Slot& slot = slots_[(home + probe) & mask_];
        if (slot.key.word[5] == kEmpty) {
            free = &slot;
            break;
        }
        if (std::memcmp(slot.key.word, key.word, sizeof key.word) == 0) return slot.value;
    }
    // Not held: evaluated, and stored in the first free slot of the key, or
    // in place of the first slot's tenant when all are taken.
    Slot& target = free ? *free : slots_[home & mask_];
    target.key = key;
    target.value = integratePlan(model, plan);
    return target.value;
}

}  // namespace zantrix
