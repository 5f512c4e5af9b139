#include <gtest/gtest.h>

#include "core/dialogue.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::DialogueHarness;

// A warning after a prompt still stands on a line of its own, so that a
// reader skipping lines that begin with "Warning:" finds it; in OUTPUT it is
// one record, with the blank of the record's first column.
TEST(Warning, StandsOnItsOwnLineOnTheConsoleAndIsOneRecordOfTheReport) {
    DialogueHarness h;
    h.dialogue.console.prompt(" Number of Wires? ");
    std::vector<std::string> codes;
    h.dialogue.warningCodes = &codes;
    warn(h.dialogue, "thick", "segment of wire 1 shorter than twice its radius");
    h.dialogue.console.record(" next");
    EXPECT_EQ(codes, std::vector<std::string>{"thick"});
    EXPECT_EQ(
        h.consoleText(),
        "Number of Wires? \nWarning: segment of wire 1 shorter than twice its radius\nnext\n");
    ASSERT_EQ(h.reportRecords().size(), 1u);
    EXPECT_EQ(h.reportRecords()[0], " Warning: segment of wire 1 shorter than twice its radius");
}

// The dialogue decides a yes/no question by one character; an answer the
// user would read otherwise is taken as the dialogue reads it, and said so.
TEST(YesNoAnswer, WarnsWhereTheAnswerIsTakenAsTheOppositeOfWhatItSays) {
    struct Case {
        const char* line;
        char decisive;
        const char* warning;  // the part of the warning, empty for none
    } const cases[] = {
        {"Y", 'Y', ""},
        {"N", 'Y', ""},
        {"n", 'Y', ""},  // lower-case, and means no: as taken
        {"", 'Y', ""},
        {"y", 'Y',
         "the answer \"y\" to \"Change Pattern (Y/N)?\" is taken as no: only an upper-case Y means "
         "yes here"},
        {"yes", 'Y', "is taken as no: only an upper-case Y"},
        {"N", 'N', ""},
        {"Y", 'N', ""},
        {"y", 'N', ""},
        {"n", 'N', "is taken as yes: only an upper-case N means no here"},
        {"no", 'N', "is taken as yes: only an upper-case N means no here"},
        {"90 0 1", 'N',
         "the answer \"9\" to \"Change Pattern (Y/N)?\" is taken as yes: it is neither Y nor N, so "
         "the answers are probably out of step"},
        {"0", 'Y', "is taken as no: it is neither Y nor N"},
        // A control character is named by its code: OUTPUT stays text.
        {"\x07", 'Y',
         "the answer beginning with byte 0x07 to \"Change Pattern (Y/N)?\" is taken as no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.decisive);
        DialogueHarness h(std::string(c.line) + "\n");
        std::vector<std::string> codes;
        h.dialogue.warningCodes = &codes;
        const char answer = askYesNo(h.dialogue, "Change Pattern (Y/N)?", c.decisive);
        EXPECT_EQ(answer, c.line[0] == '\0' ? ' ' : c.line[0]);
        if (c.warning[0] == '\0') {
            EXPECT_EQ(h.consoleText().find("Warning:"), std::string::npos) << h.consoleText();
            EXPECT_TRUE(codes.empty());
        } else {
            EXPECT_NE(h.consoleText().find("Warning: "), std::string::npos);
            EXPECT_NE(h.consoleText().find(c.warning), std::string::npos) << h.consoleText();
            ASSERT_EQ(h.reportRecords().size(), 1u);
            const std::string record = h.reportRecords()[0];
            EXPECT_EQ(record.rfind(" Warning: the answer", 0), 0u);
            for (char ch : record) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << record;
            EXPECT_EQ(codes, std::vector<std::string>{"yes-no?"});
        }
    }
}

// A refusal is for the user at the console; the report holds accepted input
// only.
TEST(Refusal, GoesToTheConsoleOnly) {
    DialogueHarness h;
    refuse(h.dialogue, "more than 26 wires");
    EXPECT_EQ(h.consoleText(), "  Refused: more than 26 wires\n");
    EXPECT_EQ(h.reportText(), "");
}

// For answers handed over by a program the refusal ends the dialogue: it is
// thrown with its message, and nothing is written.
TEST(Refusal, EndsTheDialogueWhenItHasNoSecondAnswer) {
    DialogueHarness h;
    h.dialogue.refusalEndsDialogue = true;
    try {
        refuse(h.dialogue, "more than 26 wires");
        ADD_FAILURE() << "the refusal went on";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.message, "more than 26 wires");
    }
    EXPECT_EQ(h.consoleText(), "");
    EXPECT_EQ(h.reportText(), "");
}

}  // namespace
}  // namespace zantrix
