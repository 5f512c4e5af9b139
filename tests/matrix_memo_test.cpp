#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/precise_model.h"
#include "core/numeric.h"
#include "matrix/integral_memo.h"
#include "matrix/potential_integral.h"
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

IntervalPlacement placementOf(const ModelState& model, const Request& r) {
    return placeInterval(model, observationPoint(model, r.obs), r.from, r.to, r.wire, r.column,
                         r.half, r.sigma);
}

Potential direct(const ModelState& model, const IntervalPlacement& at) {
    IntegralPlan plan = finishPlan(model, at);
    return integratePlan(model, plan);
}

bool sameBits(Potential a, Potential b) {
    return floatBits(a.re) == floatBits(b.re) && floatBits(a.im) == floatBits(b.im);
}

void expectSameBits(Potential got, Potential want, const std::string& what) {
    EXPECT_EQ(floatBits(got.re), floatBits(want.re)) << what;
    EXPECT_EQ(floatBits(got.im), floatBits(want.im)) << what;
}

// Every integral through the memo equals the direct plan and quadrature to
// the bit, asked once and asked again, with room for all and with a memo of
// two slots that evicts all the time.
TEST(IntegralMemo, EveryIntegralEqualsTheDirectQuadrature) {
    auto model = parallelWires();
    const std::vector<Request> requests = assemblyRequests(*model);
    for (int capacityLog2 : {IntegralMemo::kDefaultCapacityLog2, 1}) {
        IntegralMemo memo(*model, capacityLog2);
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < requests.size(); ++i) {
                const IntervalPlacement at = placementOf(*model, requests[i]);
                expectSameBits(memo.integrate(*model, at), direct(*model, at),
                               "request " + std::to_string(i) + ", capacity 2^" +
                                   std::to_string(capacityLog2));
            }
    }
}

// The memo of the precise arithmetic, keyed on the bits of doubles: the
// same integrals of the same structure, each equal to its direct quadrature.
TEST(IntegralMemo, PreciseIntegralsEqualTheDirectQuadrature) {
    auto typed = parallelWires();
    auto model = std::make_unique<PreciseModelState>();
    makePreciseStructure(*typed, *model);
    const std::vector<Request> requests = assemblyRequests(*typed);
    for (int capacityLog2 : {BasicIntegralMemo<double>::kDefaultCapacityLog2, 1}) {
        BasicIntegralMemo<double> memo(*model, capacityLog2);
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < requests.size(); ++i) {
                const Request& r = requests[i];
                const BasicIntervalPlacement<double> at =
                    placeInterval(*model, observationPoint(*model, double{r.obs}), double{r.from},
                                  double{r.to}, r.wire, r.column, r.half, double{r.sigma});
                BasicIntegralPlan<double> plan = finishPlan(*model, at);
                const BasicPotential<double> want = integratePlan(*model, plan);
                const BasicPotential<double> got = memo.integrate(*model, at);
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                    << "request " << i << ", capacity 2^" << capacityLog2;
            }
    }
}

// An interval that differs from a stored one in a single operand gets its
// own integral, not the stored one.
TEST(IntegralMemo, OneChangedOperandIsANewIntegral) {
    // A source half on the slanted wire (pulse 22, centred on point 31),
    // where every offset component enters the distance, seen from a point of
    // wire 1; and the charge cell of that pulse seen from the midpoint at
    // its middle, a near interval integrated as twice its first half, whose
    // rule B decides.
    auto model = parallelWires();
    const Request far{4.0f, 31.0f, 31.5f, 5, 22, 2, 1.0f};
    const Request self{31.5f, 31.0f, 32.0f, 5, 22, 2, 1.0f};
    struct Change {
        const char* name;
        Request request;
        std::function<void(IntervalPlacement&)> apply;
    };
    const std::vector<Change> changes = {
        {"offset A x", far, [](IntervalPlacement& p) { p.ax = S(X(p.ax) + X(0.01f)); }},
        {"offset A y", far, [](IntervalPlacement& p) { p.ay = 0.05f; }},
        {"offset A z", far, [](IntervalPlacement& p) { p.az = S(-X(p.az)); }},
        {"offset B, near to far rule", self, [](IntervalPlacement& p) { p.bx = 0.5f; }},
        {"length in segments", far, [](IntervalPlacement& p) { p.toPosition = 32.0f; }},
        {"midpoint observation", self, [](IntervalPlacement& p) { p.observationFraction = 0.0f; }},
        {"image sign", far, [](IntervalPlacement& p) { p.imageSign = -1.0f; }},
        {"half direction", far, [](IntervalPlacement& p) { p.halfDirection = -2.0f; }},
        {"ground sign", far, [](IntervalPlacement& p) { p.groundSign = -1; }},
        {"wire of another direction", far, [](IntervalPlacement& p) { p.wire = 1; }},
    };
    for (const Change& change : changes) {
        IntegralMemo memo(*model);
        const IntervalPlacement stored = placementOf(*model, change.request);
        const Potential first = memo.integrate(*model, stored);
        IntervalPlacement changed = stored;
        change.apply(changed);
        const Potential want = direct(*model, changed);
        ASSERT_FALSE(sameBits(want, first))
            << change.name << " does not change the integral; the case shows nothing";
        expectSameBits(memo.integrate(*model, changed), want, change.name);
    }
}

// The memo of an assembly grows with the structure up to its default size.
TEST(IntegralMemo, CapacityFollowsTheStructure) {
    auto model = testing::freshModel();
    struct Case {
        int16_t pulses, environment;
        int log2;
    };
    // 2 x 6 x N^2 x passes integrals: 0 -> 16 slots; 3 pulses, one pass:
    // 108 -> 128; 10 pulses over ground: 2400 -> 4096; 26 and 72 pulses are
    // capped at 8192.
    for (const Case c :
         {Case{0, 1, 4}, Case{3, 1, 7}, Case{10, 2, 12}, Case{26, 1, 13}, Case{72, 2, 13}}) {
        model->pulseCount = c.pulses;
        model->environment = c.environment;
        EXPECT_EQ(IntegralMemo::capacityFor(*model), c.log2)
            << c.pulses << " pulses, environment " << c.environment;
    }
    // The precise fill asks only for the near intervals, 4 x N x passes:
    // 3 pulses: 12 -> 16; 72 over ground: 576 -> 1024; 1000 in free space:
    // 4000 -> 4096; 3000: capped at 8192.
    auto precise = std::make_unique<PreciseModelState>();
    for (const Case c : {Case{3, 1, 4}, Case{72, 2, 10}, Case{1000, 1, 12}, Case{3000, 1, 13}}) {
        precise->pulseCount = c.pulses;
        precise->environment = c.environment;
        EXPECT_EQ(BasicIntegralMemo<double>::capacityFor(*precise), c.log2)
            << c.pulses << " pulses, environment " << c.environment << ", precise";
    }
}

// Wires of the same direction, segment length and radius share their
// integrals; a wire that differs in its segment length or radius alone
// does not.
TEST(IntegralMemo, SourceWireDataArePartOfTheOperands) {
    auto model = parallelWires();
    const Request onWire2{4.0f, 10.0f, 10.5f, 2, 10, 2, 1.0f};
    {
        IntegralMemo memo(*model);
        const IntervalPlacement at = placementOf(*model, onWire2);
        const Potential stored = memo.integrate(*model, at);
        IntervalPlacement parallel = at;
        parallel.wire = 3;
        expectSameBits(memo.integrate(*model, parallel), stored, "parallel wire 3");
    }
    for (const char* what : {"segment length", "radius"}) {
        auto changedModel = parallelWires();
        if (std::string(what) == "radius")
            changedModel->wireRadius(3) = 0.004f;
        else
            changedModel->segmentLength(3) = S(X(changedModel->segmentLength(3)) * X(1.25f));
        IntegralMemo memo(*changedModel);
        const IntervalPlacement at = placementOf(*changedModel, onWire2);
        const Potential stored = memo.integrate(*changedModel, at);
        IntervalPlacement other = at;
        other.wire = 3;
        const Potential want = direct(*changedModel, other);
        ASSERT_FALSE(sameBits(want, stored)) << what;
        expectSameBits(memo.integrate(*changedModel, other), want, what);
    }
}

// An interval with a sign the assembly never forms is evaluated directly,
// and one whose length in segments is not a single gets its own integral,
// whatever the memo holds.
TEST(IntegralMemo, UnusualIntervalsAreEvaluatedDirectly) {
    auto model = parallelWires();
    const Request base{4.0f, 10.0f, 10.5f, 2, 10, 2, 1.0f};
    IntegralMemo memo(*model);
    const IntervalPlacement at = placementOf(*model, base);
    memo.integrate(*model, at);
    const std::vector<std::function<void(IntervalPlacement&)>> odd = {
        [](IntervalPlacement& p) { p.groundSign = 0; },
        [](IntervalPlacement& p) { p.imageSign = 0.5f; },
        [](IntervalPlacement& p) { p.halfDirection = 1.0f; },
        // 16777217 - 0.5 needs more than 24 bits.
        [](IntervalPlacement& p) {
            p.fromPosition = 0.5f;
            p.toPosition = 16777216.0f;
        },
    };
    for (size_t i = 0; i < odd.size(); ++i) {
        IntervalPlacement changed = at;
        odd[i](changed);
        expectSameBits(memo.integrate(*model, changed), direct(*model, changed),
                       "case " + std::to_string(i));
    }
}

}  // namespace
}  // namespace zantrix
