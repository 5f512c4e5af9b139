#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "matrix/integral_memo.h"
#include "matrix/potential_integral.h"
#include "run/numeric.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::TypedWire;

// Four parallel vertical wires 0.2 m apart, 0.1 m above the ground, and a
// slanted fifth wire: the first four repeat the same operands from
// different pulse pairs, the fifth has a direction of its own.
std::unique_ptr<ModelState> parallelWires() {
    auto model = testing::freshModel();
    std::vector<TypedWire> wires;
    for (int w = 0; w < 4; ++w) {
        const float x = S(X(0.2f) * X(int{w}));
        wires.push_back(TypedWire{6, {x, 0.0f, 0.1f}, {x, 0.0f, 0.6f}, 0.001f, 0, 0});
    }
    wires.push_back(TypedWire{5, {1.0f, 0.1f, 0.1f}, {1.2f, 0.3f, 0.5f}, 0.002f, 0, 0});
    testing::buildGeometry(*model, wires);
    testing::setControl(*model, 299.8f, 2);
    return model;
}

struct Request {
    float obs, from, to;
    int16_t wire, column, half;
    float sigma;
};

// The integrals an assembly asks for: from every pulse centre and cell end,
// over both halves of every pulse, in both passes.
std::vector<Request> assemblyRequests(const ModelState& model) {
    std::vector<Request> out;
    auto centre = [&](int i) {
        const int h1 = std::abs(model.pulseWire(i, 1));
        const int h2 = std::abs(model.pulseWire(i, 2));
        return static_cast<float>(i + 2 * (h1 > h2 ? h1 : h2) - 1);
    };
    for (int m = 1; m <= model.pulseCount; ++m)
        for (int n = 1; n <= model.pulseCount; ++n)
            for (float sigma : {1.0f, -1.0f}) {
                const float cM = centre(m), cN = centre(n);
                const int16_t b1 = static_cast<int16_t>(std::abs(model.pulseWire(n, 1)));
                const int16_t b2 = static_cast<int16_t>(std::abs(model.pulseWire(n, 2)));
                const int16_t col = static_cast<int16_t>(n);
                out.push_back({cM, cN, S(X(cN) + X(0.5f)), b2, col, 2, sigma});
                out.push_back({cM, S(X(cN) - X(0.5f)), cN, b1, col, 1, sigma});
                out.push_back({S(X(cM) - X(0.5f)), cN, S(X(cN) + X(1.0f)), b2, col, 2, sigma});
                out.push_back({S(X(cM) + X(0.5f)), S(X(cN) - X(1.0f)), cN, b1, col, 1, sigma});
            }
    return out;
}

IntegralPlan planOf(const ModelState& model, const Request& r) {
    return planPotentialIntegral(model, r.obs, r.from, r.to, r.wire, r.column, r.half, r.sigma);
}

void expectSameBits(Potential got, Potential want, const std::string& what) {
    EXPECT_EQ(floatBits(got.re), floatBits(want.re)) << what;
    EXPECT_EQ(floatBits(got.im), floatBits(want.im)) << what;
}

// Every integral through the memo equals the direct quadrature to the bit,
// asked once and asked again, with room for all and with a memo of two
// slots that evicts all the time.
TEST(IntegralMemo, EveryIntegralEqualsTheDirectQuadrature) {
    auto model = parallelWires();
    const std::vector<Request> requests = assemblyRequests(*model);
    for (int capacityLog2 : {IntegralMemo::kDefaultCapacityLog2, 1}) {
        IntegralMemo memo(*model, capacityLog2);
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < requests.size(); ++i) {
                IntegralPlan viaMemo = planOf(*model, requests[i]);
                IntegralPlan direct = planOf(*model, requests[i]);
                expectSameBits(memo.integrate(*model, viaMemo, requests[i].wire),
                               integratePlan(*model, direct),
                               "request " + std::to_string(i) + ", capacity 2^" +
                                   std::to_string(capacityLog2));
            }
    }
}

// A plan that differs from a stored one in a single operand gets its own
// integral, not the stored one.
TEST(IntegralMemo, OneChangedOperandIsANewIntegral) {
    // A source half on the slanted wire (pulse 22, centred on point 31),
    // where every offset component enters the distance.
    auto model = parallelWires();
    const Request base{4.0f, 31.0f, 31.5f, 5, 22, 2, 1.0f};
    struct Change {
        const char* name;
        std::function<void(IntegralPlan&)> apply;
    };
    const std::vector<Change> changes = {
        {"offset x", [](IntegralPlan& p) { p.kernel.ax = S(X(p.kernel.ax) + X(0.01f)); }},
        {"offset y", [](IntegralPlan& p) { p.kernel.ay = 0.05f; }},
        {"offset z", [](IntegralPlan& p) { p.kernel.az = S(-X(p.kernel.az)); }},
        {"base distance",
         [](IntegralPlan& p) { p.kernel.baseDistance = S(X(p.kernel.baseDistance) * X(1.5f)); }},
        {"length", [](IntegralPlan& p) { p.length = S(X(p.length) / X(2.0f)); }},
        {"factor", [](IntegralPlan& p) { p.factor = 2.0f; }},
        {"rule", [](IntegralPlan& p) { p.firstEntry = 3; }},
        {"image sign", [](IntegralPlan& p) { p.kernel.imageSign = -1.0f; }},
        {"half direction", [](IntegralPlan& p) { p.kernel.halfDirection = -2.0f; }},
        {"ground sign", [](IntegralPlan& p) { p.kernel.groundSign = -1; }},
    };
    for (const Change& change : changes) {
        IntegralMemo memo(*model);
        IntegralPlan stored = planOf(*model, base);
        const Potential first = memo.integrate(*model, stored, base.wire);
        IntegralPlan changed = planOf(*model, base);
        change.apply(changed);
        IntegralPlan direct = changed;
        const Potential want = integratePlan(*model, direct);
        ASSERT_TRUE(floatBits(want.re) != floatBits(first.re) ||
                    floatBits(want.im) != floatBits(first.im))
            << change.name << " does not change the integral; the case shows nothing";
        expectSameBits(memo.integrate(*model, changed, base.wire), want, change.name);
    }
}

// Wires of the same direction share their integrals; a wire of another
// direction, with the same offsets, does not.
TEST(IntegralMemo, DirectionOfTheSourceWireIsPartOfTheOperands) {
    auto model = parallelWires();
    const Request onWire1{4.0f, 10.0f, 10.5f, 2, 10, 2, 1.0f};
    IntegralMemo memo(*model);
    IntegralPlan plan = planOf(*model, onWire1);
    const Potential stored = memo.integrate(*model, plan, 2);

    IntegralPlan sameDirection = planOf(*model, onWire1);
    expectSameBits(memo.integrate(*model, sameDirection, 3), stored, "parallel wire 3");

    IntegralPlan slanted = planOf(*model, onWire1);
    slanted.kernel.ux = model->wireDirX(5);
    slanted.kernel.uy = model->wireDirY(5);
    slanted.kernel.uz = model->wireDirZ(5);
    IntegralPlan direct = slanted;
    const Potential want = integratePlan(*model, direct);
    ASSERT_NE(floatBits(want.re), floatBits(stored.re));
    expectSameBits(memo.integrate(*model, slanted, 5), want, "slanted wire 5");
}

// A plan with a sign or factor the assembly never forms is evaluated
// directly, whatever the memo holds.
TEST(IntegralMemo, UnusualPlansAreEvaluatedDirectly) {
    auto model = parallelWires();
    const Request base{4.0f, 10.0f, 10.5f, 2, 10, 2, 1.0f};
    IntegralMemo memo(*model);
    IntegralPlan plan = planOf(*model, base);
    memo.integrate(*model, plan, base.wire);
    for (float factor : {3.0f, 0.5f}) {
        IntegralPlan odd = planOf(*model, base);
        odd.factor = factor;
        IntegralPlan direct = odd;
        expectSameBits(memo.integrate(*model, odd, base.wire), integratePlan(*model, direct),
                       "factor " + std::to_string(factor));
    }
    IntegralPlan noSign = planOf(*model, base);
    noSign.kernel.groundSign = 0;
    IntegralPlan direct = noSign;
    expectSameBits(memo.integrate(*model, noSign, base.wire), integratePlan(*model, direct),
                   "ground sign 0");
}

}  // namespace
}  // namespace zantrix
