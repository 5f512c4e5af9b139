#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/wire_input.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::freshModel;

struct PointCase {
    int point;
    float x, y, z;
};

struct SegmentationCase {
    const char* name;
    std::vector<testing::TypedWire> wires;
    int pulses;
    std::vector<std::pair<int16_t, int16_t>> halves;  // pulse table before completion
    std::vector<PointCase> points;
};

std::vector<SegmentationCase> segmentationCases() {
    std::vector<SegmentationCase> cases;
    {
        SegmentationCase c{"free wire of 10 segments",
                           {{10, {0, 0, -0.25f}, {0, 0, 0.25f}, 0.001f, 0, 0}},
                           9,
                           {},
                           {}};
        c.halves.push_back({0, 1});
        for (int i = 2; i <= 8; ++i) c.halves.push_back({1, 1});
        c.halves.push_back({1, 0});
        // End one, the inner points, end two; pulse i is centred at point i + 1.
        c.points = {{1, 0, 0, -0.25f},
                    {2, 0, 0, -0.2f},
                    {6, 0, 0, 0.0f},
                    {10, 0, 0, 0.2f},
                    {11, 0, 0, 0.25f}};
        cases.push_back(c);
    }
    {
        SegmentationCase c{
            "grounded monopole", {{10, {0, 0, 0}, {0, 0, 0.25f}, 0.001f, -1, 0}}, 10, {}, {}};
        c.halves.push_back({-1, 1});
        for (int i = 2; i <= 9; ++i) c.halves.push_back({1, 1});
        c.halves.push_back({1, 0});
        // The image of the first inner point, the ground end, ..., the top.
        c.points = {{1, 0, 0, -0.025f}, {2, 0, 0, 0}, {3, 0, 0, 0.025f}, {12, 0, 0, 0.25f}};
        cases.push_back(c);
    }
    {
        SegmentationCase c{
            "two wires in line, joined at wire 2's end one",
            {{4, {0, 0, 0}, {1, 0, 0}, 0.001f, 0, 0}, {4, {1, 0, 0}, {2, 0, 0}, 0.002f, 1, 0}},
            7,
            {{0, 1}, {1, 1}, {1, 0}, {1, 2}, {2, 2}, {2, 2}, {2, 0}},
            {}};
        // Wire 1 owns points 1..5; wire 2 starts with its extension point,
        // which lies on wire 1 one segment back from the junction.
        c.points = {{1, 0, 0, 0}, {5, 1, 0, 0},     {6, 0.75f, 0, 0},
                    {7, 1, 0, 0}, {8, 1.25f, 0, 0}, {11, 2, 0, 0}};
        cases.push_back(c);
    }
    {
        SegmentationCase c{"two segments, end one grounded",
                           {{2, {0, 0, 0}, {0, 0, 0.2f}, 0.001f, -1, 0}},
                           2,
                           {{-1, 1}, {1, 0}},
                           {}};
        c.points = {{1, 0, 0, -0.1f}, {2, 0, 0, 0}, {3, 0, 0, 0.1f}, {4, 0, 0, 0.2f}};
        cases.push_back(c);
    }
    {
        SegmentationCase c{"two segments hanging down, end two grounded",
                           {{2, {0, 0, 0.2f}, {0, 0, 0}, 0.001f, 0, -1}},
                           2,
                           {{0, 1}, {1, -1}},
                           {}};
        // The extension point mirrors the last inner point through z = 0.
        c.points = {{1, 0, 0, 0.2f}, {2, 0, 0, 0.1f}, {3, 0, 0, 0}, {4, 0, 0, -0.1f}};
        cases.push_back(c);
    }
    {
        SegmentationCase c{
            "two segments, end two joined to wire 1 leaving with its end one",
            {{4, {0, 0, 0}, {1, 0, 0}, 0.001f, 0, 0}, {2, {0, 1, 0}, {0, 0, 0}, 0.001f, 0, 1}},
            5,
            {{0, 1}, {1, 1}, {1, 0}, {0, 2}, {2, 1}},
            {}};
        // Wire 2: end one, inner point, the junction, then wire 1's first
        // inner point as the extension.
        c.points = {{6, 0, 1, 0}, {7, 0, 0.5f, 0}, {8, 0, 0, 0}, {9, 0.25f, 0, 0}};
        cases.push_back(c);
    }
    {
        // One segment grounded at end one, end two free: the lone pulse holds
        // (-1, 0), which is no ground pulse, so the extension is not mirrored
        // and falls on the wire's own end two. (The dialogue refuses such a
        // wire; the segmentation itself follows its steps.)
        SegmentationCase c{"one segment, end one grounded, end two free",
                           {{1, {0, 0, 0}, {0, 0, 0.1f}, 0.001f, -1, 0}},
                           1,
                           {{-1, 0}},
                           {}};
        c.points = {{1, 0, 0, 0.1f}, {2, 0, 0, 0}, {3, 0, 0, 0.1f}};
        cases.push_back(c);
    }
    {
        // Both ends connected: two pulses on a single segment.
        SegmentationCase c{"one segment, both ends grounded",
                           {{1, {0, 0, 0}, {0, 0, 0.1f}, 0.001f, -1, -1}},
                           2,
                           {{-1, 1}, {1, -1}},
                           {}};
        c.points = {{1, 0, 0, -0.1f}, {2, 0, 0, 0}, {3, 0, 0, 0.1f}, {4, 0, 0, 0.2f}};
        cases.push_back(c);
    }
    return cases;
}

TEST(Segmentation, PulseAndPointTablesOfTheTypicalStructures) {
    for (const SegmentationCase& c : segmentationCases()) {
        SCOPED_TRACE(c.name);
        auto model = freshModel();
        testing::segmentWires(*model, c.wires);
        ASSERT_EQ(model->pulseCount, c.pulses);
        ASSERT_EQ(c.halves.size(), static_cast<size_t>(c.pulses));
        for (int i = 1; i <= c.pulses; ++i) {
            SCOPED_TRACE("pulse " + std::to_string(i));
            EXPECT_EQ(model->pulseWire(i, 1), c.halves[static_cast<size_t>(i - 1)].first);
            EXPECT_EQ(model->pulseWire(i, 2), c.halves[static_cast<size_t>(i - 1)].second);
        }
        for (const PointCase& p : c.points) {
            SCOPED_TRACE("point " + std::to_string(p.point));
            EXPECT_FLOAT_EQ(model->pointX(p.point), p.x);
            EXPECT_FLOAT_EQ(model->pointY(p.point), p.y);
            EXPECT_FLOAT_EQ(model->pointZ(p.point), p.z);
        }
    }
}

// The bits below were worked out independently with exact rational
// arithmetic: every operation rounded to a 64-bit significand, each stored
// value rounded once to single precision. Rounding every operation to single
// precision instead changes the marked coordinates.
TEST(Segmentation, EveryStoredValueIsRoundedOnceFromExtendedPrecision) {
    auto model = freshModel();
    model->wireCount = 1;
    segmentWire(*model, 1, 7, Point3{0.1f, 0.2f, 0.3f}, -1, Point3{1.7f, -2.3f, 0.9f}, 0);
    ASSERT_EQ(model->pulseCount, 7);
    EXPECT_EQ(floatBits(model->wireDirX(1)), 0x3f074308u);
    EXPECT_EQ(floatBits(model->wireDirY(1)), 0xbf5358bcu);
    EXPECT_EQ(floatBits(model->wireDirZ(1)), 0x3e4ae48au);
    EXPECT_EQ(floatBits(model->segmentLength(1)), 0x3edd7dc3u);
    struct Bits {
        int point;
        uint32_t x, y, z;
    };
    const Bits expected[] = {
        {1, 0x3ea83a84u, 0xbe20ea0eu, 0x3e5b6db8u},  // ground image of the first inner point
        {2, 0x3dcccccdu, 0x3e4ccccdu, 0x3e99999au},  // end one
        {3, 0x3ea83a84u, 0xbe20ea0eu, 0x3ec57c58u},  // y differs in single precision
        {4, 0x3f0ea0eau, 0xbf03a83au, 0x3ef15f16u},  // y differs in single precision
        {5, 0x3f492492u, 0xbf5f15f1u, 0x3f0ea0eau},  // x differs in single precision
        {6, 0x3f81d41du, 0xbf9d41d4u, 0x3f249249u},
        {7, 0x3f9f15f2u, 0xbfcaf8b0u, 0x3f3a83a8u},  // y differs in single precision
        {8, 0x3fbc57c6u, 0xbff8af8bu, 0x3f507507u},  // y differs in single precision
        {9, 0x3fd9999au, 0xc0133333u, 0x3f666666u},  // end two
    };
    for (const Bits& b : expected) {
        SCOPED_TRACE("point " + std::to_string(b.point));
        EXPECT_EQ(floatBits(model->pointX(b.point)), b.x);
        EXPECT_EQ(floatBits(model->pointY(b.point)), b.y);
        EXPECT_EQ(floatBits(model->pointZ(b.point)), b.z);
    }
}

TEST(Segmentation, PulseCountDependsOnlyOnWhetherAnEndIsConnected) {
    const int16_t connections[] = {1, -1, -2};
    for (int16_t c : connections) {
        SCOPED_TRACE("end one connection " + std::to_string(c));
        auto model = freshModel();
        testing::segmentWires(*model, {{4, {0, 0, 0}, {1, 0, 0}, 0.001f, 0, 0},
                                       {5, {1, 0, 0}, {1, 1, 0}, 0.001f, c, 0}});
        EXPECT_EQ(model->pulseCount, 3 + 5);
        EXPECT_EQ(model->pulseWire(4, 1), c);
    }
}

// ---------------------------------------------------------------- pulse centre

// The three ways the pulse centre was once found, kept here as the oracle of
// pulseCentrePoint: the walk of the geometry table along the point table (on
// the pulse table before completion), the larger magnitude of the two halves
// and the signed larger half (both on the completed table).
std::vector<int> centresByTheTableWalk(const ModelState& model) {
    std::vector<int> centres;
    int cursor = 0;
    for (int i = 1; i <= model.pulseCount; ++i) {
        const int16_t h1 = model.pulseWire(i, 1);
        const int16_t h2 = model.pulseWire(i, 2);
        ++cursor;
        if (h2 > 0 && h2 > h1) ++cursor;
        centres.push_back(cursor);
        if (h1 > h2) ++cursor;
    }
    return centres;
}

int centreByLargerMagnitude(const ModelState& model, int i) {
    const int h1 = std::abs(model.pulseWire(i, 1));
    const int h2 = std::abs(model.pulseWire(i, 2));
    return i + 2 * (h1 > h2 ? h1 : h2) - 1;
}

int centreBySignedLarger(const ModelState& model, int i) {
    const int h1 = model.pulseWire(i, 1);
    const int h2 = model.pulseWire(i, 2);
    return 2 * (h1 > h2 ? h1 : h2) + i - 1;
}

// Every structure of up to three wires of 1 to 3 segments with every
// connection the wire dialogue takes (the dialogue's own checks decide which
// are allowed): the one centre agrees with all three ways on every pulse.
TEST(PulseCentre, EveryFormAgreesOnEveryAllowedStructureOfUpToThreeWires) {
    int structures = 0;
    for (int wires = 1; wires <= 3; ++wires) {
        // Per wire: segments 1..3 and its two connections, each 0, +-k for an
        // earlier wire k, or -w.
        std::vector<std::vector<int16_t>> connections(static_cast<size_t>(wires) + 1);
        for (int w = 1; w <= wires; ++w) {
            connections[static_cast<size_t>(w)] = {0, static_cast<int16_t>(-w)};
            for (int k = 1; k < w; ++k) {
                connections[static_cast<size_t>(w)].push_back(static_cast<int16_t>(k));
                connections[static_cast<size_t>(w)].push_back(static_cast<int16_t>(-k));
            }
        }
        std::vector<size_t> choice(static_cast<size_t>(wires) * 3, 0);
        auto limit = [&](size_t d) {
            return d % 3 == 0 ? size_t{3} : connections[d / 3 + 1].size();
        };
        for (;;) {
            // Each joined end is typed at the end it names (on the ground for
            // a ground connection), so that the junctions meet.
            std::vector<GivenAnswer> answers = {{GivenValue::of(static_cast<int16_t>(wires))}};
            std::vector<std::array<Point3, 2>> ends(static_cast<size_t>(wires) + 1);
            for (int w = 1; w <= wires; ++w) {
                const size_t d = static_cast<size_t>(w - 1) * 3;
                const float x = static_cast<float>(w);
                std::array<Point3, 2>& at = ends[static_cast<size_t>(w)];
                at = {Point3{x, 0.0f, 0.5f}, Point3{x, 1.0f, 1.5f}};
                const int16_t c[2] = {connections[static_cast<size_t>(w)][choice[d + 1]],
                                      connections[static_cast<size_t>(w)][choice[d + 2]]};
                for (int e = 0; e < 2; ++e) {
                    if (c[e] == -w) {
                        at[static_cast<size_t>(e)].z = 0.0f;
                    } else if (c[e] != 0) {
                        // End one with +k meets end two of wire k, with -k its
                        // end one; end two the other way round.
                        const int named = (e == 0) == (c[e] > 0) ? 1 : 0;
                        at[static_cast<size_t>(e)] =
                            ends[static_cast<size_t>(std::abs(c[e]))][static_cast<size_t>(named)];
                    }
                }
                answers.push_back({GivenValue::of(static_cast<int16_t>(choice[d] + 1))});
                answers.push_back(
                    {GivenValue::of(at[0].x), GivenValue::of(at[0].y), GivenValue::of(at[0].z)});
                answers.push_back({GivenValue::of(c[0])});
                answers.push_back(
                    {GivenValue::of(at[1].x), GivenValue::of(at[1].y), GivenValue::of(at[1].z)});
                answers.push_back({GivenValue::of(c[1])});
                answers.push_back({GivenValue::of(0.001f)});
            }
            std::ostringstream sink;
            Console console(sink, false);
            Report report(sink);
            AnswerReader reader(answers, console);
            Dialogue dialogue{console, report, reader, testing::fixedClock()};
            dialogue.refusalEndsDialogue = true;
            auto model = freshModel();
            bool allowed = true;
            try {
                readGeometry(*model, dialogue);
            } catch (const Refusal&) {
                allowed = false;
            }
            if (allowed) {
                ++structures;
                const std::vector<int> walk = centresByTheTableWalk(*model);
                std::vector<int> before;
                for (int i = 1; i <= model->pulseCount; ++i)
                    before.push_back(pulseCentrePoint(*model, i));
                completePulseTable(*model);
                for (int i = 1; i <= model->pulseCount; ++i) {
                    const int c = pulseCentrePoint(*model, i);
                    ASSERT_EQ(c, walk[static_cast<size_t>(i - 1)]) << "pulse " << i;
                    ASSERT_EQ(c, before[static_cast<size_t>(i - 1)]) << "pulse " << i;
                    ASSERT_EQ(c, centreByLargerMagnitude(*model, i)) << "pulse " << i;
                    ASSERT_EQ(c, centreBySignedLarger(*model, i)) << "pulse " << i;
                    ASSERT_LE(c, 2 * model->wireCount + model->pulseCount);
                }
            }
            // The next choice, as an odometer.
            size_t d = 0;
            while (d < choice.size() && ++choice[d] == limit(d)) choice[d++] = 0;
            if (d == choice.size()) break;
        }
    }
    // Lone-pulse, zero-length and connection refusals leave out many, not all.
    EXPECT_GT(structures, 1000);
}

}  // namespace
}  // namespace zantrix
