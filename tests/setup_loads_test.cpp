#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/loads.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::countOf;

using testing::buildGeometry;
using testing::DialogueHarness;
using testing::freshModel;
using testing::setControl;

// A nine-pulse dipole at one wavelength of 1 m in free space.
std::unique_ptr<ModelState> dipoleModel() {
    auto model = freshModel();
    buildGeometry(*model, {testing::dipoleAlongZ(10, 0.25f, 0.001f)});
    setControl(*model, 299.8f, 1);
    return model;
}

// A quarter-wave monopole whose pulse 1 spans its base and the image.
std::unique_ptr<ModelState> monopoleModel(int16_t environment) {
    auto model = freshModel();
    buildGeometry(*model, {testing::monopoleOnGround(4, 0.25f, 0.001f)});
    setControl(*model, 299.8f, environment);
    return model;
}

TEST(Loads, ReportLinesShowTheTypedValues) {
    auto model = dipoleModel();
    DialogueHarness h("3\n3, 50, 0\n5, -12.5, 1234.56789\n9, 123456.78, -0.00004\n");
    readLoads(*model, h.dialogue);
    EXPECT_EQ(
        h.reportRecords(),
        (std::vector<std::string>{
            " ",
            " Number of loads:   3",
            " Load No. =  1 Pulse No. =   3 Resistance =     50.0000 Reactance =        .0000",
            " Load No. =  2 Pulse No. =   5 Resistance =    -12.5000 Reactance =    1234.5680",
            " Load No. =  3 Pulse No. =   9 Resistance = 123456.8000 Reactance =        .0000",
        }));
    EXPECT_EQ(model->loadCount, 3);
    EXPECT_EQ(model->loadPulse(1), 3);
    EXPECT_EQ(model->loadPulse(2), 5);
    EXPECT_EQ(model->loadPulse(3), 9);
}

// At a wavelength of 1 m, 50 + j0 ohms is stored as (0, -50 / 4.7778335).
TEST(Loads, FiftyOhmsAtOneMetreInMatrixScale) {
    auto model = dipoleModel();
    DialogueHarness h("1\n5, 50, 0\n");
    readLoads(*model, h.dialogue);
    EXPECT_EQ(model->loadValue(1).re, 0.0f);
    EXPECT_EQ(model->loadValue(1).im, -10.464994430541992f);
}

// Over ground a load on a ground pulse counts twice; in free space, or on any
// other pulse, it is stored as typed. The report shows the typed values.
TEST(Loads, GroundPulseLoadIsScaledByTheEnvironment) {
    struct Case {
        int16_t environment;
        const char* typed;
        float factor;
    };
    const Case cases[] = {
        {2, "1\n1, 50, 25\n", 2.0f},
        {1, "1\n1, 50, 25\n", 1.0f},
        {2, "1\n2, 50, 25\n", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " environment " + std::to_string(c.environment));
        auto model = monopoleModel(c.environment);
        ASSERT_TRUE(isGroundPulse(*model, 1));
        ASSERT_FALSE(isGroundPulse(*model, 2));
        DialogueHarness h(c.typed);
        readLoads(*model, h.dialogue);
        EXPECT_EQ(h.reportRecords().back().substr(31),
                  "Resistance =     50.0000 Reactance =      25.0000");
        EXPECT_EQ(model->loadValue(1).re, S(X(c.factor * 25.0f) / X(model->matrixScale)));
        EXPECT_EQ(model->loadValue(1).im, S(-(X(c.factor * 50.0f) / X(model->matrixScale))));
    }
}

// The scaled values of a ground-pulse load take the place of the typed ones,
// so a null answer on the next line repeats the scaled values.
TEST(Loads, NullAfterAGroundPulseLoadRepeatsTheScaledValues) {
    auto model = monopoleModel(2);
    DialogueHarness h("2\n1, 50, 25\n2/\n");
    readLoads(*model, h.dialogue);
    EXPECT_EQ(h.reportRecords().back(),
              " Load No. =  2 Pulse No. =   2 Resistance =    100.0000 Reactance =      50.0000");
    EXPECT_EQ(floatBits(model->loadValue(2).re), floatBits(model->loadValue(1).re));
}

}  // namespace
}  // namespace zantrix
