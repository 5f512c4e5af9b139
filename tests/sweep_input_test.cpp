// Tests of what zantrix-sweep takes in: the frequency range and the rest of
// its command line, with their refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/answers.h"
#include "core/frequency_grid.h"
#include "programs/sweep/command_line.h"
#include "programs/sweep/sweep_table.h"

namespace zantrix::sweep {
namespace {

// Parses the decimal text with parseListReal, so a test can hold a grid point to the exact float
// that reader yields. Text that does not parse is recorded as a failure, yet the test goes on with
// whatever v holds.
float programReads(const std::string& text) {
    float v = 0;
    int error = 0;
    EXPECT_TRUE(parseListReal(text, v, error)) << text;
    return v;
}

// The number of steps is (STOP - START) / STEP rounded to the nearest whole number, so the last
// point may fall short of STOP or pass it by up to half a step. For 1:2:0.3 that is 3.33, hence 3
// steps, 4 points and an end at 1.9; for 1:2.1:0.3 it is 3.67, hence 4 steps and an end at 2.2. A
// quotient that rounds to 0, as in 100:100.4:1, leaves START alone.
TEST(SweepFrequencyGrid, EndsAtTheGridPointNearestStop) {
    struct Case {
        const char* range;
        size_t count;
        float last;
    } cases[] = {
        // 0.35 / 0.01 is 34.99999... in binary: STOP still counts.
        {"14:14.35:0.01", 36, 14.35f}, {"7.0:7.3:0.1", 4, 7.3f},
        {"1:2:0.3", 4, 1.9f},    // 2.2 lies more than half a step beyond
        {"1:2.1:0.3", 5, 2.2f},  // 2.2 lies within half a step of 2.1
        {"100:100:1", 1, 100.0f},      {"100:100.4:1", 1, 100.0f},
        {"1e2:2e2:50", 3, 200.0f},     {"+5:6:0.5", 3, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const FrequencyGrid grid = makeFrequencyGrid(c.range);
        ASSERT_TRUE(grid.ok) << grid.error;
        // Fatal on purpose: back() below is undefined on an empty vector.
        ASSERT_EQ(grid.frequenciesMhz.size(), c.count);
        EXPECT_EQ(grid.frequenciesMhz.back(), c.last);
        // Points must rise strictly, so no two neighbours may round to the same float. A grid of
        // one point skips the loop.
        for (size_t i = 1; i < grid.frequenciesMhz.size(); ++i)
            EXPECT_LT(grid.frequenciesMhz[i - 1], grid.frequenciesMhz[i]);
    }
}

TEST(SweepFrequencyGrid, EachPointIsTheFloatOfItsDecimalValue) {
    // Every point is the single-precision value the program reads from the
    // decimal text of that frequency, not a sum of rounded steps.
    const FrequencyGrid grid = makeFrequencyGrid("299.8:309.8:0.1");
    ASSERT_TRUE(grid.ok) << grid.error;
    // 10 / 0.1 is 100 steps, and both ends count. The check is fatal because indices 37 and 100
    // are read next.
    ASSERT_EQ(grid.frequenciesMhz.size(), 101u);
    EXPECT_EQ(grid.frequenciesMhz[0], programReads("299.8"));
    // 299.8 + 37 * 0.1 = 303.5, a point far enough in for summed rounding errors to show.
    EXPECT_EQ(grid.frequenciesMhz[37], programReads("303.5"));
    EXPECT_EQ(grid.frequenciesMhz[100], programReads("309.8"));
}

// The limit counts points, not steps: 1:100000:1 has 99999 steps and just fits, while raising STOP
// by one step is refused.
TEST(SweepFrequencyGrid, TakesAHundredThousandPointsAndNoMore) {
    const FrequencyGrid most = makeFrequencyGrid("1:100000:1");
    ASSERT_TRUE(most.ok) << most.error;
    EXPECT_EQ(most.frequenciesMhz.size(), 100000u);
    const FrequencyGrid over = makeFrequencyGrid("1:100001:1");
    EXPECT_FALSE(over.ok);
    EXPECT_NE(over.error.find("more than 100000"), std::string::npos) << over.error;
}

// Each row names a fragment the error must contain, so the wording around it is free to change.
// Two rows turn on float limits: 1e39 exceeds the largest float, about 3.4e38, and a step of 1e-7
// is finer than the float spacing just above 1, about 1.2e-7, so neighbouring points could
// coincide.
TEST(SweepFrequencyGrid, RefusesEachFaultyRange) {
    struct Case {
        const char* range;
        const char* says;
    } cases[] = {
        {"", "START:STOP:STEP"},
        {"1:2", "START:STOP:STEP"},
        {"1:2:0.1:4", "START:STOP:STEP"},
        {"a:2:1", "START"},
        {"1::1", "STOP"},
        {"1:2:", "STEP"},
        {"1.2.3:2:1", "START"},
        {"1:2:0.1x", "STEP"},
        {"1:inf:1", "STOP"},
        {"1:2:nan", "STEP"},
        {"0x10:20:1", "START"},
        {" 1:2:1", "START"},
        {"0:2:1", "START must be above 0"},
        {"-1:2:1", "START must be above 0"},
        {"1:2:0", "STEP must be above 0"},
        {"1:2:-0.5", "STEP must be above 0"},
        {"2:1:0.5", "STOP lies below START"},
        {"1:1e9:0.001", "more than 100000"},
        {"1e39:2e39:1e38", "START"},  // no single-precision frequency
        {"1:1.00001:0.0000001", "too small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const FrequencyGrid grid = makeFrequencyGrid(c.range);
        EXPECT_FALSE(grid.ok);
        // A refused range must leave no partial grid behind.
        EXPECT_TRUE(grid.frequenciesMhz.empty());
        EXPECT_NE(grid.error.find(c.says), std::string::npos) << grid.error;
    }
}

TEST(SweepCommandLine, ReadsEveryOptionAndTheDefaults) {
    // The arguments start after the program's own name.
    const ParsedCommandLine all =
        parseCommandLine({"models/dipole.in", "--mhz", "280:300:10", "--z0", "75", "--written",
                          "--jobs", "3", "-o", "out/d", "--title", "20 m dipole"});
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(all.options.answersPath, "models/dipole.in");
    EXPECT_EQ(all.options.frequenciesMhz, (std::vector<float>{280, 290, 300}));
    EXPECT_EQ(all.options.z0, 75.0);
    EXPECT_FALSE(all.options.precise);
    EXPECT_EQ(all.options.jobs, 3u);
    EXPECT_EQ(all.options.prefix, "out/d");
    EXPECT_EQ(all.options.title, "20 m dipole");

    // The answer file may also follow the options. 1:1:1 is the shortest valid range, a single
    // point, since --mhz is needed here.
    const ParsedCommandLine plain = parseCommandLine({"--mhz", "1:1:1", "models/dipole.in"});
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.options.z0, 50.0);
    EXPECT_TRUE(plain.options.precise);  // the precise arithmetic unless --written
    EXPECT_TRUE(parseCommandLine({"a.in", "--mhz", "1:1:1", "--precise"}).options.precise);
    EXPECT_EQ(plain.options.jobs, 0u);          // the processors, decided by the caller
    EXPECT_EQ(plain.options.prefix, "dipole");  // in the current folder
    EXPECT_EQ(plain.options.title, "");         // the answer file's description, else its name

    // Help is recognised without an answer file or a range, both of which are otherwise required.
    EXPECT_TRUE(parseCommandLine({"--help"}).help);
}

// Only the last dot of the final path component starts an extension: the dot in the folder b.c is
// ignored, and beam.v2.in loses just .in. A leading dot, as in .hidden, starts none, so the prefix
// does not become empty.
TEST(SweepCommandLine, DefaultPrefixDropsFoldersAndTheLastExtension) {
    EXPECT_EQ(defaultPrefix("dipole.in"), "dipole");
    EXPECT_EQ(defaultPrefix("/a/b.c/beam.v2.in"), "beam.v2");
    EXPECT_EQ(defaultPrefix("answers"), "answers");
    EXPECT_EQ(defaultPrefix(".hidden"), ".hidden");
}

// Conflicting options are tried in both orders, because the refusal must not depend on which comes
// first.
TEST(SweepCommandLine, RefusesEachFaultyCommandLine) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "no answer file"},
        {{"a.in"}, "no frequency range"},
        {{"a.in", "--mhz"}, "--mhz needs a value"},
        {{"a.in", "--mhz", "1:2"}, "START:STOP:STEP"},
        {{"a.in", "--mhz", "1:2:1", "--mhz", "1:2:1"}, "twice"},
        {{"a.in", "--mhz", "1:2:1", "--written", "--precise"}, "both given"},
        {{"a.in", "--mhz", "1:2:1", "--precise", "--written"}, "both given"},
        {{"a.in", "b.in", "--mhz", "1:2:1"}, "more than one answer file"},
        {{"a.in", "--mhz", "1:2:1", "--frequency"}, "unknown option --frequency"},
        {{"a.in", "--mhz", "1:2:1", "--z0", "0"}, "--z0"},
        {{"a.in", "--mhz", "1:2:1", "--z0", "-50"}, "--z0"},
        {{"a.in", "--mhz", "1:2:1", "--z0", "fifty"}, "--z0"},
        {{"a.in", "--mhz", "1:2:1", "--z0", "inf"}, "--z0"},
        {{"a.in", "--mhz", "1:2:1", "--jobs", "0"}, "--jobs"},
        {{"a.in", "--mhz", "1:2:1", "--jobs", "2.5"}, "--jobs"},
        {{"a.in", "--mhz", "1:2:1", "--jobs", "-1"}, "--jobs"},
        {{"a.in", "--mhz", "1:2:1", "--jobs", "5000"}, "--jobs"},
        {{"a.in", "--mhz", "1:2:1", "-o", ""}, "prefix is empty"},
        {{"a.in", "--mhz", "1:2:1", "-o"}, "-o needs a value"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets make an empty argument visible in the trace, as [] after -o.
        for (const std::string& a : c.args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        const ParsedCommandLine parsed = parseCommandLine(c.args);
        EXPECT_FALSE(parsed.ok);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    }
}

// The frequency column prints the grid value as typed: the decimals of
// START and STEP, not the float's nine digits.
TEST(SweepFrequencyGrid, KnowsTheDecimalsItWasTypedWith) {
    // The count is the digits after the point less the exponent, and not below 0: 5e-3 gives 0 + 3
    // = 3, 1.25E+1 gives 2 - 1 = 1, and 1.5e2 gives 1 - 2, held at 0. Trailing zeros count, so
    // 13.520 has 3.
    struct Case {
        const char* text;
        int decimals;
    } const cases[] = {{"13", 0},    {"0.01", 2},    {"13.520", 3}, {"5e-3", 3},
                       {"1.5e2", 0}, {"1.25E+1", 1}, {"+0.5", 1}};
    for (const Case& c : cases) EXPECT_EQ(typedDecimals(c.text), c.decimals) << c.text;

    const FrequencyGrid grid = makeFrequencyGrid("13:14:0.01");
    ASSERT_TRUE(grid.ok);
    EXPECT_EQ(grid.decimals, 2);
    ASSERT_EQ(grid.frequenciesMhz.size(), 101u);
    EXPECT_EQ(makeFrequencyGrid("280:320:2").decimals, 0);
    // The larger count wins: START 7.0 has 1 decimal and STEP 0.025 has 3.
    EXPECT_EQ(makeFrequencyGrid("7.0:7.3:0.025").decimals, 3);
}

TEST(SweepFrequencyGrid, PrintsEveryGridValueAsTyped) {
    const FrequencyGrid grid = makeFrequencyGrid("13:14:0.01");
    ASSERT_TRUE(grid.ok);
    for (size_t i = 0; i < grid.frequenciesMhz.size(); ++i) {
        // 13, 13.01, ..., 13.1, ..., 14 written out by hand.
        const int hundredths = 1300 + static_cast<int>(i);
        // The expected text is built from integers alone, so no float rounding can creep into it.
        std::string expected = std::to_string(hundredths / 100);
        const int rest = hundredths % 100;
        if (rest != 0) {
            // Index 5 gives 1305, whose rest 5 needs the padding zero to read 13.05 and not 13.5.
            expected += "." + std::string(rest < 10 ? "0" : "") + std::to_string(rest);
            // Index 10 gives 13.10, printed as 13.1. One removal is enough, since a rest of 00
            // never enters this branch.
            if (expected.back() == '0') expected.pop_back();
        }
        EXPECT_EQ(gridFrequencyText(grid.frequenciesMhz[i], grid.decimals), expected) << i;
    }
    // The float 13.5200005 of the issue.
    EXPECT_EQ(gridFrequencyText(13.52f, 2), "13.52");
    // The same float as above: only the decimals argument decides between the typed form and the
    // float's own digits.
    EXPECT_EQ(gridFrequencyText(13.52f, -1), "13.5200005");
    // Decimals finer than the float resolves there print the float's digits.
    EXPECT_EQ(gridFrequencyText(14000.125f, 9), formatReal(14000.125f));
}

}  // namespace
}  // namespace zantrix::sweep
