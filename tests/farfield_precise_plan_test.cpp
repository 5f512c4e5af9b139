#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/precise_model.h"
#include "farfield/far_field.h"
#include "farfield/precise_far_field.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::TypedWire;

struct Structure {
    const char* name;
    std::vector<TypedWire> wires;
    int16_t environment;
};

// A bent wire in free space; a monopole with its ground pulse, a tilted
// wire and a horizontal one (whose image sums its horizontal parts) over
// ground.
const Structure kStructures[] = {
    {"two joined wires in free space",
     {TypedWire{5, {0.0f, 0.0f, -0.2f}, {0.0f, 0.0f, 0.2f}, 0.001f},
      TypedWire{4, {0.0f, 0.0f, 0.2f}, {0.2f, 0.1f, 0.35f}, 0.001f, 1, 0}},
     1},
    {"monopole, tilted and horizontal wires over ground",
     {testing::monopoleOnGround(6, 0.25f, 0.001f),
      TypedWire{5, {0.3f, 0.0f, 0.1f}, {0.5f, 0.2f, 0.4f}, 0.002f},
      TypedWire{4, {-0.3f, -0.2f, 0.15f}, {-0.3f, 0.3f, 0.15f}, 0.001f}},
     2},
};

std::unique_ptr<PreciseModelState> preciseWithCurrents(const Structure& s) {
    auto typed = testing::freshModel();
    testing::buildGeometry(*typed, s.wires);
    testing::setControl(*typed, 299.8f, s.environment);
    auto model = std::make_unique<PreciseModelState>();
    makePreciseStructure(*typed, *model);
    for (int i = 1; i <= model->pulseCount; ++i)
        model->pulseCurrent(i) = BasicComplex<double>{0.01 * i, 0.003 - 0.0011 * i * i};
    return model;
}

// The plan's field is the written far field of the precise arithmetic: the
// same sums, the sines and cosines within about an ulp of the library's, so
// every component agrees to a few ulps of the field's size, in every
// direction (the zenith of a vertical wire takes the element factor's
// series form) and with the image pass.
TEST(PreciseFarFieldPlan, IsTheWrittenFarFieldToTheLastBits) {
    const double directions[][2] = {{0.0, 0.0},    {30.0, 0.0},    {60.0, 45.0},   {90.0, 90.0},
                                    {90.0, 10.0},  {120.0, 200.0}, {150.0, -60.0}, {180.0, 33.0},
                                    {45.0, 300.0}, {89.75, 0.0},   {12.5, 137.5}};
    for (const Structure& s : kStructures) {
        SCOPED_TRACE(s.name);
        auto model = preciseWithCurrents(s);
        const PreciseFarFieldPlan plan(*model);
        PreciseFarFieldPlan::Scratch scratch;
        for (const auto& d : directions) {
            SCOPED_TRACE(::testing::Message() << d[0] << " " << d[1]);
            const BasicFarField<double> want = farFieldWritten(*model, d[0], d[1]);
            const BasicFarField<double> got = plan.field(d[0], d[1], scratch);
            const double size = std::hypot(std::hypot(want.eTheta.re, want.eTheta.im),
                                           std::hypot(want.ePhi.re, want.ePhi.im));
            ASSERT_GT(size, 0.0);
            const double allowed = 1e-13 * size;
            EXPECT_NEAR(got.eTheta.re, want.eTheta.re, allowed);
            EXPECT_NEAR(got.eTheta.im, want.eTheta.im, allowed);
            EXPECT_NEAR(got.ePhi.re, want.ePhi.re, allowed);
            EXPECT_NEAR(got.ePhi.im, want.ePhi.im, allowed);
        }
    }
}

// The plan is a copy of the model: currents changed afterwards do not
// reach it, and a plan made again sees them.
TEST(PreciseFarFieldPlan, IsACopyOfTheModel) {
    auto model = preciseWithCurrents(kStructures[1]);
    const PreciseFarFieldPlan plan(*model);
    PreciseFarFieldPlan::Scratch scratch;
    const BasicFarField<double> before = plan.field(60.0, 45.0, scratch);
    for (int i = 1; i <= model->pulseCount; ++i) model->pulseCurrent(i) = {0.0, 0.0};
    const BasicFarField<double> after = plan.field(60.0, 45.0, scratch);
    EXPECT_EQ(after.eTheta.re, before.eTheta.re);
    EXPECT_EQ(after.ePhi.im, before.ePhi.im);
    const BasicFarField<double> fresh = PreciseFarFieldPlan(*model).field(60.0, 45.0, scratch);
    EXPECT_EQ(fresh.eTheta.re, 0.0);
    EXPECT_EQ(fresh.ePhi.im, 0.0);
}

// The block evaluation of a pattern is the plan's, direction by
// direction, bit for bit: four directions side by side and the rest one by
// one, with phases inside the batch kernel's range and, at a wave number a
// million times larger, beyond it in some lanes; on one thread and with the
// blocks of directions shared among three and eight (2,003 directions of a
// structure of 13 pulses are enough work for four).
TEST(PreciseFarFieldPlan, BlocksAreThePlansFields) {
    for (const auto& [scale, threads] :
         std::vector<std::pair<double, int>>{{1.0, 1}, {1.0e6, 1}, {1.0, 3}, {1.0e6, 8}}) {
        SCOPED_TRACE(::testing::Message() << scale << ", " << threads << " threads");
        auto model = preciseWithCurrents(kStructures[1]);
        model->waveNumber *= scale;
        model->threadCount = threads;
        std::vector<double> thetas, phis;
        for (int i = 0; i < 2003; ++i) {
            thetas.push_back(0.37 * i);
            phis.push_back(0.7 * (i % 37));
        }
        std::vector<BasicFarField<double>> fields(thetas.size());
        farFieldsWritten(*model, thetas.data(), phis.data(), static_cast<int>(thetas.size()),
                         fields.data());
        const PreciseFarFieldPlan plan(*model);
        PreciseFarFieldPlan::Scratch scratch;
        std::vector<BasicFarField<double>> seven(7);
        plan.fields(thetas.data() + 100, phis.data() + 100, 7, seven.data(), scratch);
        for (size_t i = 0; i < thetas.size(); ++i) {
            const BasicFarField<double> want = plan.field(thetas[i], phis[i], scratch);
            EXPECT_EQ(fields[i].eTheta.re, want.eTheta.re) << i;
            EXPECT_EQ(fields[i].eTheta.im, want.eTheta.im) << i;
            EXPECT_EQ(fields[i].ePhi.re, want.ePhi.re) << i;
            EXPECT_EQ(fields[i].ePhi.im, want.ePhi.im) << i;
            if (i >= 100 && i < 107) {
                EXPECT_EQ(seven[i - 100].eTheta.re, want.eTheta.re) << i;
                EXPECT_EQ(seven[i - 100].ePhi.im, want.ePhi.im) << i;
            }
        }
    }
}

}  // namespace
}  // namespace zantrix
