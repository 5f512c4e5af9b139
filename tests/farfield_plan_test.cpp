// The far field evaluated from a plan (the pulse, wire and current data
// gathered once per pattern, zero direction components shortened to their
// effect on the sign of a zero sum) must return exactly the bits of the
// straightforward evaluation that walks the model's tables for every
// direction, the reference's (tests/reference); both are run over structures with zero and non-zero
// direction components, ground pulses, over ground and in free space, with currents holding zeros
// of both signs, mixed signs and values that overflow.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"
#include "farfield/far_field.h"
#include "farfield/pattern.h"
#include "solution/source_report.h"
#include "tests/reference/program_model.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::buildGeometry;
using testing::freshModel;
using testing::setControl;
using testing::TypedWire;

// ------------------------------------------------------------ reference

// The far field of the reference (tests/reference), which walks its tables
// pulse by pulse and element by element, every term in its written grouping,
// on a copy of the model.
class ReferenceField {
public:
    explicit ReferenceField(const ModelState& model) : copy_(crossref::fromProgram(model)) {}
    FarField operator()(float theta, float phi) const {
        return crossref::farFieldOf(*copy_, theta, phi);
    }

private:
    std::unique_ptr<crossref::RefModel> copy_;
};

// ------------------------------------------------------------- fixtures

struct Structure {
    const char* name;
    std::vector<TypedWire> wires;
    int16_t environment;
};

std::vector<Structure> structures() {
    std::vector<Structure> s;
    // Vertical wires standing free over ground, as bench/ground72.in: only
    // z components, the x and y sums stay zeros.
    s.push_back({"vertical wires over ground",
                 {TypedWire{5, {0.0f, 0.0f, 0.1f}, {0.0f, 0.0f, 0.6f}, 0.001f, 0, 0},
                  TypedWire{5, {0.2f, 0.0f, 0.1f}, {0.2f, 0.0f, 0.6f}, 0.001f, 0, 0},
                  TypedWire{4, {0.4f, -0.3f, 0.6f}, {0.4f, -0.3f, 0.1f}, 0.001f, 0, 0}},
                 2});
    // Monopoles: ground pulses of one whole element, one wire pointing down
    // to the ground from above.
    s.push_back({"monopoles on ground",
                 {testing::monopoleOnGround(6, 0.25f, 0.001f),
                  TypedWire{5, {0.3f, 0.1f, 0.3f}, {0.3f, 0.1f, 0.0f}, 0.001f, 0, -2}},
                 2});
    // A slanted grounded wire: its ground pulse has horizontal components.
    s.push_back({"slanted grounded wire",
                 {TypedWire{4, {0.0f, 0.0f, 0.0f}, {0.1f, 0.05f, 0.2f}, 0.001f, -1, 0}},
                 2});
    // A horizontal wire over ground: the z component is zero.
    s.push_back({"horizontal wire over ground",
                 {TypedWire{6, {-0.25f, 0.0f, 0.3f}, {0.25f, 0.0f, 0.3f}, 0.001f, 0, 0},
                  TypedWire{6, {0.1f, -0.2f, 0.4f}, {0.1f, 0.3f, 0.4f}, 0.001f, 0, 0}},
                 2});
    s.push_back({"dipole along z", {testing::dipoleAlongZ(9, 0.25f, 0.001f)}, 1});
    s.push_back({"dipoles along x and y",
                 {TypedWire{7, {-0.25f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}, 0.001f, 0, 0},
                  TypedWire{7, {0.3f, 0.25f, 0.1f}, {0.3f, -0.25f, 0.1f}, 0.001f, 0, 0}},
                 1});
    // A square loop in the xz plane: junction pulses whose halves lie on
    // different wires, run either way, mixing zero and non-zero components.
    s.push_back({"square loop",
                 {TypedWire{4, {0.0f, 0.0f, 0.1f}, {0.25f, 0.0f, 0.1f}, 0.0015f, 0, 0},
                  TypedWire{4, {0.25f, 0.0f, 0.1f}, {0.25f, 0.0f, 0.35f}, 0.0015f, 1, 0},
                  TypedWire{4, {0.25f, 0.0f, 0.35f}, {0.0f, 0.0f, 0.35f}, 0.0015f, 2, 0},
                  TypedWire{4, {0.0f, 0.0f, 0.35f}, {0.0f, 0.0f, 0.1f}, 0.0015f, 3, 1}},
                 1});
    s.push_back({"square loop over ground",
                 {TypedWire{4, {0.0f, 0.0f, 0.1f}, {0.25f, 0.0f, 0.1f}, 0.0015f, 0, 0},
                  TypedWire{4, {0.25f, 0.0f, 0.1f}, {0.25f, 0.0f, 0.35f}, 0.0015f, 1, 0},
                  TypedWire{4, {0.25f, 0.0f, 0.35f}, {0.0f, 0.0f, 0.35f}, 0.0015f, 2, 0},
                  TypedWire{4, {0.0f, 0.0f, 0.35f}, {0.0f, 0.0f, 0.1f}, 0.0015f, 3, 1}},
                 2});
    // Junctions of opposite orientation (end one to end one, end two to end
    // two): halves of weight -0.5 on the earlier wire.
    s.push_back({"opposed junctions over ground",
                 {TypedWire{4, {0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.5f}, 0.001f, 0, 0},
                  TypedWire{4, {0.0f, 0.0f, 0.2f}, {0.3f, 0.0f, 0.2f}, 0.001f, -1, 0},
                  TypedWire{4, {0.1f, 0.2f, 0.5f}, {0.0f, 0.0f, 0.5f}, 0.001f, 0, -1}},
                 2});
    // A bent wire in general position, every component non-zero, joined to
    // a grounded slanted wire.
    s.push_back({"bent wire over ground",
                 {TypedWire{5, {0.0f, 0.0f, 0.0f}, {0.07f, 0.11f, 0.23f}, 0.001f, -1, 0},
                  TypedWire{5, {0.07f, 0.11f, 0.23f}, {-0.13f, 0.31f, 0.29f}, 0.001f, 1, 0}},
                 2});
    s.push_back({"bent wire in free space",
                 {TypedWire{5, {0.0f, 0.0f, 0.0f}, {0.07f, 0.11f, 0.23f}, 0.001f, 0, 0},
                  TypedWire{5, {0.07f, 0.11f, 0.23f}, {-0.13f, 0.31f, 0.29f}, 0.001f, 1, 0}},
                 1});
    return s;
}

// Currents of pulse n (from 1) under one of several patterns.
enum class Currents {
    kMixedSigns,
    kAllPlusZero,
    kAllMinusZero,
    kZerosOfBothSignsAmongValues,
    kOneInfinite,
    kOneNaN,
    kOverflowing,
    kUnderflowing,
};
const Currents kCurrentPatterns[] = {
    Currents::kMixedSigns,   Currents::kAllPlusZero,
    Currents::kAllMinusZero, Currents::kZerosOfBothSignsAmongValues,
    Currents::kOneInfinite,  Currents::kOneNaN,
    Currents::kOverflowing,  Currents::kUnderflowing,
};
const char* nameOf(Currents c) {
    switch (c) {
        case Currents::kMixedSigns:
            return "mixed signs";
        case Currents::kAllPlusZero:
            return "all +0";
        case Currents::kAllMinusZero:
            return "all -0";
        case Currents::kZerosOfBothSignsAmongValues:
            return "zeros of both signs among values";
        case Currents::kOneInfinite:
            return "one infinite";
        case Currents::kOneNaN:
            return "one NaN";
        case Currents::kOverflowing:
            return "overflowing";
        case Currents::kUnderflowing:
            return "underflowing";
    }
    return "?";
}

Complex currentOf(Currents pattern, int n, int count) {
    const float a = 0.1f * float(n) - 0.37f;
    const float b = 0.05f * float((n * 7) % 5) - 0.11f;
    switch (pattern) {
        case Currents::kMixedSigns:
            return Complex{a, n % 3 == 0 ? -b : b};
        case Currents::kAllPlusZero:
            return Complex{0.0f, 0.0f};
        case Currents::kAllMinusZero:
            return Complex{-0.0f, -0.0f};
        case Currents::kZerosOfBothSignsAmongValues: {
            const float zeros[] = {0.0f, -0.0f};
            if (n % 4 == 0) return Complex{zeros[n % 2], a};
            if (n % 4 == 1) return Complex{b, zeros[(n / 4) % 2]};
            if (n % 4 == 2) return Complex{zeros[(n / 4) % 2], zeros[(n / 8) % 2]};
            return Complex{a, b};
        }
        case Currents::kOneInfinite:
            if (n == (count + 1) / 2) return Complex{std::numeric_limits<float>::infinity(), b};
            return Complex{a, b};
        case Currents::kOneNaN:
            if (n == (count + 1) / 2) return Complex{a, std::numeric_limits<float>::quiet_NaN()};
            return Complex{a, b};
        case Currents::kOverflowing:
            return Complex{a * 3.0e38f, -b * 3.0e38f};
        case Currents::kUnderflowing: {
            // A few of the smallest subnormals: terms round to zeros of
            // either sign, so sums can end as -0 and zero terms then decide
            // the sign.
            const float tiny = std::numeric_limits<float>::denorm_min();
            const float re[] = {tiny, -tiny, 0.0f, -2.0f * tiny, -0.0f, 3.0f * tiny};
            const float im[] = {-tiny, -0.0f, tiny, 0.0f, -3.0f * tiny, 2.0f * tiny, -tiny};
            return Complex{re[n % 6], im[n % 7]};
        }
    }
    return Complex{};
}

struct Direction {
    float theta;
    float phi;
};

// Directions on and between the axes, below the horizon, odd steps, and a
// fine zenith cut like that of a pattern.
std::vector<Direction> directions() {
    std::vector<Direction> d;
    const float thetas[] = {0.0f,  90.0f,  180.0f, 0.25f,  37.3f,    89.75f, 90.25f,
                            -5.0f, 182.5f, 270.0f, 360.0f, 123.456f, 1.0E-6f};
    const float phis[] = {0.0f, 90.0f, 180.0f, 45.0f, 33.3f, -60.0f, 270.0f, 359.9f};
    for (float t : thetas)
        for (float p : phis) d.push_back({t, p});
    float theta = 0.0f;
    for (int i = 0; i < 60; ++i) {
        d.push_back({theta, 0.0f});
        d.push_back({theta, 17.0f});
        theta = S(X(theta) + X(3.05f));
    }
    // A count that leaves some directions outside the groups of farFieldsAt.
    d.push_back({theta, 17.0f});
    return d;
}

std::string bitsText(const FarField& f) {
    char text[80];
    std::snprintf(text, sizeof text, "%08x %08x %08x %08x", unsigned(floatBits(f.eTheta.re)),
                  unsigned(floatBits(f.eTheta.im)), unsigned(floatBits(f.ePhi.re)),
                  unsigned(floatBits(f.ePhi.im)));
    return text;
}

// Compares the fields from a plan (one direction at a time, and all
// directions together in groups), from the model, and from the reference
// over every direction; returns the number of directions whose bits differ.
int countDifferences(const ModelState& model, const std::vector<Direction>& dirs) {
    const FarFieldPlan plan(model);
    const ReferenceField referenceFarField(model);
    std::vector<float> thetas, phis;
    for (const Direction& d : dirs) thetas.push_back(d.theta), phis.push_back(d.phi);
    std::vector<FarField> together(dirs.size());
    farFieldsAt(plan, thetas.data(), phis.data(), static_cast<int>(dirs.size()), together.data());
    int differ = 0;
    for (size_t i = 0; i < dirs.size(); ++i) {
        const Direction& d = dirs[i];
        const std::string want = bitsText(referenceFarField(d.theta, d.phi));
        const std::string fromPlan = bitsText(farFieldAt(plan, d.theta, d.phi));
        const std::string fromModel = bitsText(farFieldAt(model, d.theta, d.phi));
        const std::string inGroup = bitsText(together[i]);
        if (fromPlan != want || fromModel != want || inGroup != want) {
            if (++differ <= 5) {
                ADD_FAILURE() << "theta " << d.theta << " phi " << d.phi << ": reference " << want
                              << ", plan " << fromPlan << ", model " << fromModel << ", in a group "
                              << inGroup;
            }
        }
    }
    return differ;
}

std::unique_ptr<ModelState> modelOf(const Structure& s, Currents pattern) {
    auto model = freshModel();
    buildGeometry(*model, s.wires);
    setControl(*model, 299.8f, s.environment);
    for (int n = 1; n <= model->pulseCount; ++n)
        model->pulseCurrent(n) = currentOf(pattern, n, model->pulseCount);
    return model;
}

// ---------------------------------------------------------------- tests

TEST(FarFieldPlan, MatchesTheReferenceBitForBit) {
    const std::vector<Direction> dirs = directions();
    for (const Structure& s : structures()) {
        for (Currents pattern : kCurrentPatterns) {
            SCOPED_TRACE(::testing::Message() << s.name << ", currents " << nameOf(pattern));
            auto model = modelOf(s, pattern);
            EXPECT_EQ(countDifferences(*model, dirs), 0);
        }
    }
}

// The fixtures do reach what the shortcut must reproduce: sums that end as
// -0 and as +0, fields that are NaN, ground pulses in the first pass only.
TEST(FarFieldPlan, FixturesReachSignedZeroSumsNaNsAndGroundPulses) {
    const std::vector<Direction> dirs = directions();
    bool minusZero = false, plusZero = false, nan = false;
    for (const Structure& s : structures()) {
        for (Currents pattern : kCurrentPatterns) {
            auto model = modelOf(s, pattern);
            const ReferenceField referenceFarField(*model);
            for (const Direction& d : dirs) {
                const FarField f = referenceFarField(d.theta, d.phi);
                for (float v : {f.eTheta.re, f.eTheta.im, f.ePhi.re, f.ePhi.im}) {
                    if (v == 0.0f && std::signbit(v)) minusZero = true;
                    if (v == 0.0f && !std::signbit(v)) plusZero = true;
                    if (std::isnan(v)) nan = true;
                }
            }
        }
    }
    EXPECT_TRUE(minusZero);
    EXPECT_TRUE(plusZero);
    EXPECT_TRUE(nan);

    auto monopoles = modelOf(structures()[1], Currents::kMixedSigns);
    int groundPulses = 0;
    for (int n = 1; n <= monopoles->pulseCount; ++n) groundPulses += isGroundPulse(*monopoles, n);
    EXPECT_EQ(groundPulses, 2);
    const FarFieldPlan plan(*monopoles);
    EXPECT_EQ(plan.passes[0].pulseCount, monopoles->pulseCount);
    EXPECT_EQ(plan.passes[1].pulseCount, monopoles->pulseCount - 2);
}

// Direction cosines that are -0 (a wire run from +0 to -0 in one coordinate)
// and zeros of a sign opposite to the weight: the sign of each zero term
// decides whether a zero sum ends as -0.
TEST(FarFieldPlan, NegativeZeroDirectionCosinesKeepTheirSigns) {
    const std::vector<Direction> dirs = directions();
    for (const Structure& s : structures()) {
        for (Currents pattern : {Currents::kAllMinusZero, Currents::kZerosOfBothSignsAmongValues,
                                 Currents::kMixedSigns, Currents::kUnderflowing}) {
            SCOPED_TRACE(::testing::Message() << s.name << ", currents " << nameOf(pattern));
            auto model = modelOf(s, pattern);
            for (int v = 1; v <= model->wireCount; ++v) {
                if (v % 2 == 1 && model->wireDirX(v) == 0.0f) model->wireDirX(v) = -0.0f;
                if (model->wireDirY(v) == 0.0f) model->wireDirY(v) = v % 2 == 0 ? -0.0f : 0.0f;
                if (v % 2 == 0 && model->wireDirZ(v) == 0.0f) model->wireDirZ(v) = -0.0f;
            }
            EXPECT_EQ(countDifferences(*model, dirs), 0);
        }
    }
}

// Sums of terms that underflow: a term of a few subnormals rounds to a zero
// of its own sign, so a sum can end as -0, and a zero term after it (an
// element whose direction component is zero) then decides its sign, by the
// signs of the field value, the weight and the image. Wires along the three
// axes and one slanted, in free space and over ground, under many draws of
// currents of a few subnormals of either sign.
TEST(FarFieldPlan, UnderflowingSumsTakeTheSignsOfTheirZeroTerms) {
    const std::vector<TypedWire> wires = {
        TypedWire{3, {-0.2f, 0.0f, 0.2f}, {0.2f, 0.0f, 0.2f}, 0.001f, 0, 0},
        TypedWire{3, {0.3f, 0.2f, 0.3f}, {0.3f, -0.2f, 0.3f}, 0.001f, 0, 0},
        TypedWire{3, {0.0f, 0.3f, 0.1f}, {0.0f, 0.3f, 0.5f}, 0.001f, 0, 0},
        TypedWire{3, {-0.3f, -0.3f, 0.4f}, {-0.1f, -0.2f, 0.1f}, 0.001f, 0, 0},
        TypedWire{3, {0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.3f}, 0.001f, -5, 0},
        // Junctions of opposite orientation, whose half on the earlier wire
        // has weight -0.5: a horizontal wire leaving wire 3's end one, a
        // vertical one arriving at wire 1's end two.
        TypedWire{3, {0.0f, 0.3f, 0.1f}, {0.3f, 0.3f, 0.1f}, 0.001f, -3, 0},
        TypedWire{3, {0.2f, 0.0f, 0.5f}, {0.2f, 0.0f, 0.2f}, 0.001f, 0, -1}};
    const std::vector<Direction> dirs = {{0.0f, 0.0f},     {0.0f, 90.0f},   {0.0f, 180.0f},
                                         {90.0f, 0.0f},    {90.0f, 90.0f},  {180.0f, 0.0f},
                                         {180.0f, 270.0f}, {45.0f, 135.0f}, {90.0f, 180.0f},
                                         {120.0f, 45.0f},  {135.0f, 30.0f}, {100.0f, 60.0f}};
    const float tiny = std::numeric_limits<float>::denorm_min();
    // -4 .. 4 subnormals, a zero (of either sign) one time in `zeros` or more.
    uint32_t state = 12345u;
    auto draw = [&](uint32_t zeros = 9u) {
        state = state * 1664525u + 1013904223u;
        const uint32_t r = state >> 16;
        const int k = r % zeros == 0u ? 0 : int(r % 9u) - 4;
        return k == 0 ? ((r >> 8) & 1u ? -0.0f : 0.0f) : float(k) * tiny;
    };
    for (int16_t environment : {int16_t{1}, int16_t{2}}) {
        auto model = freshModel();
        buildGeometry(*model, wires);
        setControl(*model, 299.8f, environment);
        // Direction cosines of every zero sign.
        model->wireDirY(1) = -0.0f;
        model->wireDirX(3) = -0.0f;
        model->wireDirZ(2) = -0.0f;
        int differ = 0;
        for (int variant = 0; variant < 300; ++variant) {
            for (int n = 1; n <= model->pulseCount; ++n)
                model->pulseCurrent(n) = Complex{draw(), draw()};
            differ += countDifferences(*model, dirs);
        }
        EXPECT_EQ(differ, 0) << "environment " << environment;
    }

    // Over ground, a structure whose only vertical term is that of a ground
    // pulse: that term is in the first pass only, so the image pass of the
    // z sums, made of horizontal elements alone, starts from whatever the
    // first pass left, -0 included. (The stub's upper pulse is moved onto
    // a horizontal wire by hand: no typed geometry has a lone ground pulse.)
    // The stub is slanted: its vertical cosine below 1/2 makes a term of one
    // subnormal round to a zero.
    auto stub = freshModel();
    buildGeometry(*stub, {TypedWire{2, {0.0f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.1f}, 0.001f, -1, 0},
                          TypedWire{4, {0.1f, 0.0f, 0.2f}, {0.4f, 0.0f, 0.2f}, 0.001f, 0, 0},
                          TypedWire{4, {0.1f, 0.1f, 0.3f}, {0.1f, 0.4f, 0.3f}, 0.001f, 0, 0}});
    setControl(*stub, 299.8f, 2);
    ASSERT_TRUE(isGroundPulse(*stub, 1));
    ASSERT_FALSE(isGroundPulse(*stub, 2));
    stub->pulseWire(2, 1) = 2;
    stub->pulseWire(2, 2) = 2;
    const FarFieldPlan stubPlan(*stub);
    ASSERT_EQ(stubPlan.passes[0].layout[FarFieldPlan::kZ], FarFieldPlan::Layout::kMixed);
    ASSERT_EQ(stubPlan.passes[1].layout[FarFieldPlan::kZ], FarFieldPlan::Layout::kNoGeneral);
    int differ = 0;
    // Mostly zero currents on the horizontal wires, so that their sums
    // stay zeros and the sign of the z sum can show in the field.
    for (int variant = 0; variant < 1000; ++variant) {
        for (int n = 1; n <= stub->pulseCount; ++n) {
            const uint32_t zeros = n == 1 ? 9u : 2u;
            stub->pulseCurrent(n) = Complex{draw(zeros), draw(zeros)};
        }
        differ += countDifferences(*stub, dirs);
    }
    EXPECT_EQ(differ, 0) << "grounded stub";
}

// A field value that overflows in one part only: a pulse at the origin has
// phase 0 in every direction, so one part of its field value is that part
// of its current times the element factor, finite, and the other
// overflows. The zero terms of that part's sums are then NaNs, those of the
// other part's stay zeros. Wires along y (the x and z sums have zero terms
// only) and a diagonal horizontal wire (the z sums alone), whose x and y
// sums overflow to infinities of one sign and so do not hide a NaN z sum.
TEST(FarFieldPlan, FieldValueNotFiniteInOnePartOnly) {
    using Plan = FarFieldPlan;
    struct Case {
        const char* name;
        std::vector<TypedWire> wires;
        Plan::Layout x, z;
    };
    // Segments of 0.22 m at a wavelength of 1 m: element factors above 1.
    const Case cases[] = {
        {"wires along y",
         {TypedWire{4, {0.0f, -0.44f, 0.0f}, {0.0f, 0.44f, 0.0f}, 0.001f, 0, 0},
          TypedWire{4, {0.3f, -0.44f, 0.5f}, {0.3f, 0.44f, 0.5f}, 0.001f, 0, 0}},
         Plan::Layout::kNoGeneral,
         Plan::Layout::kNoGeneral},
        {"diagonal wire",
         {TypedWire{4, {-0.311f, -0.311f, 0.0f}, {0.311f, 0.311f, 0.0f}, 0.001f, 0, 0}},
         Plan::Layout::kAllGeneral,
         Plan::Layout::kNoGeneral},
    };
    const std::vector<Direction> dirs = directions();
    const float huge = std::numeric_limits<float>::max();
    for (const Case& k : cases) {
        for (int16_t environment : {int16_t{1}, int16_t{2}}) {
            auto model = freshModel();
            buildGeometry(*model, k.wires);
            setControl(*model, 299.8f, environment);
            ASSERT_EQ(model->pointX(3), 0.0f);  // the phase point of pulse 2
            ASSERT_EQ(model->pointY(3), 0.0f);
            const Plan plan(*model);
            ASSERT_EQ(plan.passes[0].layout[Plan::kX], k.x);
            ASSERT_EQ(plan.passes[0].layout[Plan::kZ], k.z);
            for (int n = 1; n <= model->pulseCount; ++n)
                model->pulseCurrent(n) = currentOf(Currents::kMixedSigns, n, model->pulseCount);
            // A current of the largest float overflows in every direction;
            // one of the largest float / 1.377 only where the element factor
            // is above 1.377, near the wire's axis and broadside to it, so
            // that directions evaluated together differ.
            const float barely = huge / 1.377f;
            for (Complex c : {Complex{0.5f, huge}, Complex{-huge, 0.25f}, Complex{0.5f, barely},
                              Complex{-barely, 0.25f}}) {
                SCOPED_TRACE(::testing::Message() << k.name << ", environment " << environment
                                                  << ", current " << c.re << " " << c.im);
                model->pulseCurrent(2) = c;
                EXPECT_EQ(countDifferences(*model, dirs), 0);
                // The fixture does overflow, in the one part.
                const bool imaginaryOverflows = c.im > 1.0f;
                int overflowing = 0;
                const ReferenceField referenceFarField(*model);
                for (const Direction& d : dirs) {
                    const FarField f = referenceFarField(d.theta, d.phi);
                    const bool re = std::isfinite(f.eTheta.re) && std::isfinite(f.ePhi.re);
                    const bool im = std::isfinite(f.eTheta.im) && std::isfinite(f.ePhi.im);
                    EXPECT_TRUE(imaginaryOverflows ? re : im);
                    overflowing += !(imaginaryOverflows ? im : re);
                }
                if (c.re == -huge || c.im == huge) {
                    EXPECT_EQ(overflowing, static_cast<int>(dirs.size()));
                } else {
                    EXPECT_GT(overflowing, 0);
                    EXPECT_LT(overflowing, static_cast<int>(dirs.size()));
                }
            }
        }
    }
}

// Direction cosines that are not finite: the terms are then NaNs of their
// own, which the shortcut must not take for zeros.
TEST(FarFieldPlan, NonFiniteDirectionCosinesFollowTheWrittenTerms) {
    const std::vector<Direction> dirs = directions();
    auto model = modelOf(structures()[0], Currents::kZerosOfBothSignsAmongValues);
    model->wireDirX(2) = std::numeric_limits<float>::quiet_NaN();
    model->wireDirY(3) = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(countDifferences(*model, dirs), 0);
}

// A pattern written from the plan is the pattern of the reference: every
// row's levels and phases come from the reference field.
TEST(FarFieldPlan, PatternRowsComeFromTheSameFieldAsTheReference) {
    auto model = modelOf(structures()[0], Currents::kMixedSigns);
    model->problemKind = 'A';
    model->inputPower = 0.01f;
    model->zenithStart = 0.0f;
    model->zenithStep = 0.25f;
    model->zenithCount = 361;
    model->azimuthStart = 0.0f;
    model->azimuthStep = 45.0f;
    model->azimuthCount = 2;
    testing::DialogueHarness harness;
    writePattern(*model, harness.dialogue);
    const std::vector<std::string> recs = harness.reportRecords();
    ASSERT_EQ(recs.size(), 5u + 722u);

    const float norm = S(X(0.016678f) / X(model->inputPower));
    const ReferenceField referenceFarField(*model);
    float phi = 0.0f;
    size_t row = 5;
    int rowsWithGain = 0;
    for (int ia = 0; ia < 2; ++ia) {
        float theta = 0.0f;
        for (int iz = 0; iz < 361; ++iz, ++row) {
            const FarField f = referenceFarField(theta, phi);
            const ComponentLevel h = componentLevel(f.ePhi, norm, model->degToRad);
            const ComponentLevel v = componentLevel(f.eTheta, norm, model->degToRad);
            const std::string want = "    " + formatF(theta, 5, 1) + "      " + formatF(phi, 5, 1) +
                                     "      " + formatF(h.level, 8, 3) + "     " +
                                     formatF(h.phase, 6, 1) + "        " + formatF(v.level, 8, 3) +
                                     "      " + formatF(v.phase, 6, 1);
            EXPECT_EQ(recs[row], want) << "azimuth " << ia << " zenith " << iz;
            if (v.level != kLevelFloor) ++rowsWithGain;
            theta = S(X(theta) + X(0.25f));
        }
        phi = S(X(phi) + X(45.0f));
    }
    EXPECT_GT(rowsWithGain, 700);
}

}  // namespace
}  // namespace zantrix
