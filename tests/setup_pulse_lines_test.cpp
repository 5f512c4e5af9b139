// The count-and-lines dialogue that the voltage sources and the loads share,
// run through both: the count, refusals, and null answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/excitation.h"
#include "setup/loads.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::countOf;
using testing::DialogueHarness;
using Records = std::vector<std::string>;

// A nine-pulse dipole at one wavelength of 1 m in free space.
std::unique_ptr<ModelState> dipoleModel() {
    auto model = testing::freshModel();
    testing::buildGeometry(*model, {testing::dipoleAlongZ(10, 0.25f, 0.001f)});
    testing::setControl(*model, 299.8f, 1);
    return model;
}

struct PulseLineDialogue {
    const char* name;
    void (*read)(ModelState&, Dialogue&);
    const char* countLine;  // the count's line in OUTPUT, before the number
    const char* linePrompt;
    const char* items;  // in the capacity refusal
    const char* verb;   // in the refusal on a structure without pulses
    // The OUTPUT line of accepted line k: its pulse and two reals.
    std::string (*echo)(int k, int pulse, float first, float second);
    int16_t (*count)(const ModelState&);
    Complex (*stored)(const ModelState&, int k);  // the value stored for line k
};

const PulseLineDialogue kDialogues[] = {
    {"voltage sources", readVoltageSources, " Number of excitations: ",
     "Pulse number, voltage, phase (degrees): ", "excitations", "excite",
     [](int, int pulse, float magnitude, float phase) {
         return Fmt(" Pulse number, voltage, phase (deg): ")
             .i(pulse, 3)
             .t(",")
             .f(magnitude, 5, 1)
             .t(",")
             .f(phase, 9, 3)
             .str();
     },
     [](const ModelState& m) { return m.sourceCount; },
     [](const ModelState& m, int k) { return m.sourceVoltage(k); }},
    {"loads", readLoads, " Number of loads: ", "Pulse #, resistance, reactance: ", "loads", "load",
     [](int k, int pulse, float resistance, float reactance) {
         return Fmt(" Load No. = ")
             .i(k, 2)
             .t(" Pulse No. = ")
             .i(pulse, 3)
             .t(" Resistance = ")
             .f(resistance, 11, 4)
             .t(" Reactance = ")
             .f(reactance, 12, 4)
             .str();
     },
     [](const ModelState& m) { return m.loadCount; },
     [](const ModelState& m, int k) { return m.loadValue(k); }},
};

std::string countRecord(const PulseLineDialogue& d, int n) {
    return Fmt(d.countLine).i(n, 3).str();
}

TEST(PulseLines, ACountOfZeroAsksForNoLine) {
    for (const PulseLineDialogue& d : kDialogues) {
        for (int n : {0}) {
            SCOPED_TRACE(::testing::Message() << d.name << ", count " << n);
            auto model = dipoleModel();
            DialogueHarness h(std::to_string(n) + "\n");
            d.read(*model, h.dialogue);
            EXPECT_EQ(countOf(h.consoleText(), d.linePrompt), 0u);
            EXPECT_EQ(h.linesRead(), 1);
            EXPECT_EQ(d.count(*model), n);
            EXPECT_EQ(h.reportRecords(), (Records{" ", countRecord(d, n)}));
        }
    }
}

// Refused answers show a console message, are asked again and leave no trace
// in the report.
TEST(PulseLines, ImpossibleCountsAndPulsesAreRefused) {
    for (const PulseLineDialogue& d : kDialogues) {
        const std::string oneLine = d.echo(1, 3, 10.0f, 0.0f);
        struct Case {
            const char* typed;
            bool withPulses;
            std::string message;
            size_t refusals;
            Records report;
        };
        const Case cases[] = {
            {"73\n100\n1\n3, 10, 0\n",
             true,
             std::string("  Refused: from 0 to 72 ") + d.items + "\n",
             2,
             {" ", countRecord(d, 1), oneLine}},
            {"-2\n-32768\n1\n3, 10, 0\n",
             true,
             std::string("  Refused: from 0 to 72 ") + d.items + "\n",
             2,
             {" ", countRecord(d, 1), oneLine}},
            {"1\n0, 10, 0\n10, 10, 0\n-1, 10, 0\n3, 10, 0\n",
             true,
             "  Refused: the pulse number must lie between 1 and 9\n",
             3,
             {" ", countRecord(d, 1), oneLine}},
            {"2\n0\n",
             false,
             std::string("  Refused: the structure has no pulses to ") + d.verb + "\n",
             1,
             {" ", countRecord(d, 0)}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << d.name << ": " << c.typed);
            auto model = c.withPulses ? dipoleModel() : testing::freshModel();
            DialogueHarness h(c.typed);
            d.read(*model, h.dialogue);
            EXPECT_EQ(countOf(h.consoleText(), c.message), c.refusals);
            EXPECT_EQ(h.reportRecords(), c.report);
        }
    }
}

// A null value takes the part of the last accepted line; a refused line
// leaves nothing for it.
TEST(PulseLines, NullValuesRepeatTheLastAcceptedLineOnly) {
    for (const PulseLineDialogue& d : kDialogues) {
        SCOPED_TRACE(d.name);
        {
            auto model = dipoleModel();
            DialogueHarness h("2\n4, 75, -30\n6/\n");
            d.read(*model, h.dialogue);
            EXPECT_EQ(h.reportRecords().back(), d.echo(2, 6, 75.0f, -30.0f));
            EXPECT_EQ(floatBits(d.stored(*model, 2).re), floatBits(d.stored(*model, 1).re));
            EXPECT_EQ(floatBits(d.stored(*model, 2).im), floatBits(d.stored(*model, 1).im));
            EXPECT_NE(d.stored(*model, 1).im, 0.0f);
        }
        {
            auto model = dipoleModel();
            DialogueHarness h("1\n99, 7, 30\n2/\n");
            d.read(*model, h.dialogue);
            EXPECT_EQ(h.reportRecords().back(), d.echo(1, 2, 0.0f, 0.0f));
        }
    }
}

}  // namespace
}  // namespace zantrix
