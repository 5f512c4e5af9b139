// Warnings of a geometry the method models poorly: segments shorter than the
// wire is thick, wires lying on one another away from a junction, and
// coordinates too large for single precision to hold the points against the
// radius. Sound structures, junctions included, draw none.

#include "geometry/geometry_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/wire_input.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::TypedWire;

TypedWire wire(int16_t segments, Point3 one, Point3 two, float radius, int16_t c1 = 0,
               int16_t c2 = 0) {
    return TypedWire{segments, one, two, radius, c1, c2};
}

struct Case {
    const char* name;
    std::vector<TypedWire> wires;
    std::vector<std::string> warnings;  // the start of each, in order
};

std::vector<Case> cases() {
    const float r = 0.001f;
    return {
        {"a dipole", {testing::dipoleAlongZ(10, 0.25f, r)}, {}},
        {"a square loop of four joined wires",
         {wire(4, {0, 0, 0}, {0.25f, 0, 0}, r), wire(4, {0.25f, 0, 0}, {0.25f, 0.25f, 0}, r, 1),
          wire(4, {0.25f, 0.25f, 0}, {0, 0.25f, 0}, r, 2),
          wire(4, {0, 0.25f, 0}, {0, 0, 0}, r, 3, 1)},
         {}},
        {"three wires meeting at one junction",
         {wire(4, {0, 0, 0}, {0, 0, 0.5f}, r), wire(4, {0, 0, 0.5f}, {0.3f, 0, 0.9f}, r, 1),
          wire(4, {0, 0, 0.5f}, {-0.3f, 0, 0.9f}, r, 1)},
         {}},
        {"a junction accepted just inside the tolerance of the longer segment",
         {wire(10, {0, 0, 0}, {0, 0, 1}, r), wire(20, {0, 0, 1.00005f}, {0.2f, 0, 1.00005f}, r, 1)},
         {}},
        {"a grounded monopole", {testing::monopoleOnGround(10, 0.25f, r)}, {}},
        {"segments shorter than twice the radius",
         {testing::dipoleAlongZ(10, 0.25f, 0.03f)},
         {"the segments of wire 1 (0.05 m) are shorter than twice its radius (0.03 m): the "
          "thin-wire model does not hold; use fewer segments"}},
        // 1 typed for 1 mm: a radius larger than the segment itself.
        {"a radius larger than its segments",
         {testing::dipoleAlongZ(10, 0.25f, 1.0f)},
         {"the segments of wire 1 (0.05 m) are shorter than twice its radius (1 m): the thin-wire "
          "model does not hold; use fewer segments; if 1 mm was meant, type 0.001"}},
        {"two parallel wires half a radius apart",
         {testing::dipoleAlongZ(10, 0.25f, r),
          wire(10, {0.0005f, 0, -0.25f}, {0.0005f, 0, 0.25f}, r)},
         {"wires 1 and 2 come within 5E-04 m of each other, closer than their radius (0.001 m)"}},
        {"two wires crossing without a junction",
         {wire(10, {-0.25f, 0, 0}, {0.25f, 0, 0}, r), wire(10, {0, -0.25f, 0}, {0, 0.25f, 0}, r)},
         {"wires 1 and 2 come within 0 m of each other"}},
        {"a wire joined to another and folded back along it",
         {wire(10, {0, 0, 0}, {0, 0, 0.5f}, r), wire(10, {0, 0, 0.5f}, {0.0002f, 0, 0}, r, 1)},
         {"wires 1 and 2 come within"}},
        {"a dipole 10 km from the origin",
         {wire(10, {0, 0, 10000.0f}, {0, 0, 10000.5f}, r)},
         {"wire 1 reaches a coordinate of 10000.5 m, where single precision moves a point by up "
          "to 9.76563E-04 m, more than a hundredth of its radius (0.001 m): move the structure "
          "toward the origin"}},
        {"a dipole 50 m from the origin", {wire(10, {0, 0, 50.0f}, {0, 0, 50.5f}, r)}, {}},
    };
}

TEST(GeometryWarnings, NameWhatTheMethodModelsPoorlyAndSpareSoundStructures) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto model = testing::freshModel();
        testing::buildGeometry(*model, c.wires);
        std::vector<std::string> warnings;
        for (const CodedWarning& w : geometryWarnings(*model)) warnings.push_back(w.message);
        ASSERT_EQ(warnings.size(), c.warnings.size());
        for (size_t k = 0; k < warnings.size(); ++k)
            EXPECT_EQ(warnings[k].rfind(c.warnings[k], 0), 0u) << warnings[k];
    }
}

TEST(GeometryWarnings, PointsHeldInDoublePrecisionHaveNoCoordinateWarning) {
    // The precise arithmetic segments again in double precision: the dipole
    // 10 km up keeps only its other warnings (here none), and a structure
    // with another fault keeps that one.
    auto far = testing::freshModel();
    testing::buildGeometry(*far, {wire(10, {0, 0, 10000.0f}, {0, 0, 10000.5f}, 0.001f)});
    EXPECT_EQ(geometryWarnings(*far, true).size(), 1u);
    EXPECT_TRUE(geometryWarnings(*far, false).empty());
    auto thick = testing::freshModel();
    testing::buildGeometry(*thick, {wire(10, {0, 0, 10000.0f}, {0, 0, 10000.5f}, 0.03f)});
    const std::vector<CodedWarning> warnings = geometryWarnings(*thick, false);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message.rfind("the segments of wire 1", 0), 0u) << warnings[0].message;
}

// The wire dialogue writes them as warnings, on the console and in OUTPUT,
// once the last wire is typed.
TEST(GeometryWarnings, TheWireDialogueWritesThemAfterTheLastWire) {
    testing::DialogueHarness h("1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n0.03\n");
    auto model = testing::freshModel();
    readGeometry(*model, h.dialogue);
    const auto recs = h.reportRecords();
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(
        recs.back().rfind(" Warning: the segments of wire 1 (0.05 m) are shorter than twice", 0),
        0u);
    EXPECT_NE(h.consoleText().find("\nWarning: the segments of wire 1 (0.05 m)"),
              std::string::npos);
}

}  // namespace
}  // namespace zantrix
