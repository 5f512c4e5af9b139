/*
 * Typed answers go through a DialogueHarness into askOutputOptions and askPatternRanges, and the
 * checks read back the model, the console text, the report and the number of lines consumed. Every
 * model starts from modelWithEarlierRanges, whose preset values show whether a field was
 * overwritten or left alone. Its matrixSolved argument decides how far askOutputOptions goes: with
 * 0 it goes on to the pattern question, with 1 it stops after the current printout.
 * askPatternRanges is also called directly, to check its handling of counts, null values and
 * unreadable input.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/answers.h"
#include "farfield/output_options.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

// The trailing blank belongs to the console text; the request carried by a RunError is expected
// without it.
constexpr const char* kZenithPrompt = "Zenith angle:  initial, increment, number: ";
constexpr const char* kAzimuthPrompt = "Azimuth angle: initial, increment, number: ";

// A model whose ranges hold recognisable earlier values.
std::unique_ptr<ModelState> modelWithEarlierRanges(int16_t matrixSolved) {
    auto model = testing::freshModel();
    model->matrixSolved = matrixSolved;
    // 'Q' is an answer no case types, so finding it afterwards proves that the pattern question
    // stored nothing.
    model->patternAnswer = 'Q';
    model->zenithStart = 7.0f;
    model->zenithStep = 8.0f;
    model->zenithCount = 9;
    model->azimuthStart = 10.0f;
    model->azimuthStep = 11.0f;
    model->azimuthCount = 12;
    return model;
}

struct PatternAnswerCase {
    const char* answers;
    char patternAnswer;
    bool asksRanges;
};

// An empty line is stored as a blank and, like 'n' and 'Y', leads on to the ranges.
TEST(OutputOptions, OnlyUpperCaseNSkipsTheRanges) {
    const PatternAnswerCase cases[] = {
        {"Y\nN\n", 'N', false},
        {"Y\nn\n0 5 3\n90,10,2\n", 'n', true},
        {"Y\nY\n0 5 3\n90,10,2\n", 'Y', true},
        {"Y\n\n0 5 3\n90,10,2\n", ' ', true},
    };
    for (const PatternAnswerCase& c : cases) {
        SCOPED_TRACE(c.answers);
        testing::DialogueHarness harness(c.answers);
        auto model = modelWithEarlierRanges(0);
        askOutputOptions(*model, harness.dialogue);

        EXPECT_EQ(model->currentPrintoutAnswer, 'Y');
        EXPECT_EQ(model->patternAnswer, c.patternAnswer);
        std::string console = "Current printout (Y/N)? \nRadiation pattern (Y/N)? ";
        // A lower-case n is read as yes, and the user is told so.
        const std::string lowerCaseWarning =
            "Warning: the answer \"n\" to \"Radiation pattern (Y/N)?\" is taken as yes: only an "
            "upper-case N means no here";
        // Each new piece of console text brings its own line break in front, so the last prompt
        // ends without one and the typed answers don't appear.
        if (c.patternAnswer == 'n') console += "\n" + lowerCaseWarning;
        if (c.asksRanges) {
            console += std::string("\n") + kZenithPrompt + "\n" + kAzimuthPrompt;
            EXPECT_EQ(model->zenithStart, 0.0f);
            EXPECT_EQ(model->zenithStep, 5.0f);
            EXPECT_EQ(model->zenithCount, 3);
            EXPECT_EQ(model->azimuthStart, 90.0f);
            EXPECT_EQ(model->azimuthStep, 10.0f);
            EXPECT_EQ(model->azimuthCount, 2);
        } else {
            EXPECT_EQ(model->zenithCount, 9);
            EXPECT_EQ(model->azimuthCount, 12);
        }
        EXPECT_EQ(harness.consoleText(), console);
        // Two answers, plus one line for each of the two ranges when they are asked.
        EXPECT_EQ(harness.linesRead(), c.asksRanges ? 4 : 2);
        // No answer is echoed; only the warning is a record.
        EXPECT_EQ(harness.reportText(),
                  c.patternAnswer == 'n' ? " " + lowerCaseWarning + "\r\n" : std::string());
    }
}

// The lines after "N" are bait: if the pattern question were asked, 'Y' would replace 'Q' and the
// zenith range would become 1 1 1. One line read shows that they stay in the input.
TEST(OutputOptions, PassOnTheStoredInverseAsksOnlyTheCurrentPrintout) {
    testing::DialogueHarness harness("N\nY\n1 1 1\n");
    auto model = modelWithEarlierRanges(1);
    askOutputOptions(*model, harness.dialogue);

    EXPECT_EQ(model->currentPrintoutAnswer, 'N');
    EXPECT_EQ(model->patternAnswer, 'Q');
    EXPECT_EQ(model->zenithStart, 7.0f);
    EXPECT_EQ(model->zenithCount, 9);
    EXPECT_EQ(model->azimuthCount, 12);
    EXPECT_EQ(harness.linesRead(), 1);
    EXPECT_EQ(harness.consoleText(), "Current printout (Y/N)? ");
}

// Counts of 0, -4 and even -32768, the lowest 16-bit value, come out as 1, while 37 and 8 pass
// unchanged. Negative starts and steps are kept, so a range may run downwards.
TEST(PatternRanges, CountsBelowOneBecomeOneAndAnglesAreTakenAsTyped) {
    struct Case {
        const char* answers;
        int16_t zenithCount;
        int16_t azimuthCount;
    };
    const Case cases[] = {
        {"-10.5, -2.5, 0\n-180 45 -4\n", 1, 1},
        {"-10.5 -2.5 1\n-180,45,-32768\n", 1, 1},
        {"-10.5 -2.5 37\n-180 45 8\n", 37, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        testing::DialogueHarness harness(c.answers);
        // The ranges are asked here although matrixSolved is 1: that condition belongs to
        // askOutputOptions, not to askPatternRanges.
        auto model = modelWithEarlierRanges(1);
        askPatternRanges(*model, harness.dialogue);

        EXPECT_EQ(model->zenithStart, -10.5f);
        EXPECT_EQ(model->zenithStep, -2.5f);
        EXPECT_EQ(model->zenithCount, c.zenithCount);
        EXPECT_EQ(model->azimuthStart, -180.0f);
        EXPECT_EQ(model->azimuthStep, 45.0f);
        EXPECT_EQ(model->azimuthCount, c.azimuthCount);
        EXPECT_EQ(model->patternAnswer, 'Q');
        EXPECT_EQ(harness.consoleText(), std::string(kZenithPrompt) + "\n" + kAzimuthPrompt);
    }
}

TEST(PatternRanges, NullValuesKeepTheEarlierRange) {
    // Commas with nothing between them, and a slash before any value, supply no values, so the
    // variables keep what they held.
    testing::DialogueHarness harness(",,,\n/\n");
    auto model = modelWithEarlierRanges(1);
    askPatternRanges(*model, harness.dialogue);
    EXPECT_EQ(model->zenithStart, 7.0f);
    EXPECT_EQ(model->zenithStep, 8.0f);
    EXPECT_EQ(model->zenithCount, 9);
    EXPECT_EQ(model->azimuthStart, 10.0f);
    EXPECT_EQ(model->azimuthCount, 12);
}

TEST(PatternRanges, UnreadableCountNamesTheQuestionItBelongsTo) {
    struct Case {
        const char* answers;
        const char* request;
        int errorNumber;
    };
    // The first case fails on a word where the count belongs. In the second, the zenith line is
    // good and 40000 exceeds the 16-bit maximum of 32767, so the error has to name the azimuth
    // question.
    const Case cases[] = {
        {"0 5 many\n", "Zenith angle:  initial, increment, number:", kErrorIntegerUnreadable},
        {"0 5 3\n0 5 40000\n", "Azimuth angle: initial, increment, number:", kErrorIntegerRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        testing::DialogueHarness harness(c.answers);
        auto model = modelWithEarlierRanges(1);
        try {
            askPatternRanges(*model, harness.dialogue);
            // Reached only when nothing was thrown; without it a count accepted by mistake would
            // let the case pass.
            ADD_FAILURE() << "an unreadable count must end the run";
        } catch (const RunError& error) {
            EXPECT_EQ(error.kind, RunError::Kind::DataFormat);
            EXPECT_EQ(error.errorNumber, c.errorNumber);
            EXPECT_EQ(error.request, c.request);
        }
    }
}

}  // namespace
}  // namespace zantrix
