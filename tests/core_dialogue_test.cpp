#include "core/dialogue.h"

#include <gtest/gtest.h>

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
    warn(h.dialogue, "segment of wire 1 shorter than twice its radius");
    h.dialogue.console.record(" next");
    EXPECT_EQ(h.consoleText(),
              "Number of Wires? \nWarning: segment of wire 1 shorter than twice its radius\nnext\n");
    ASSERT_EQ(h.reportRecords().size(), 1u);
    EXPECT_EQ(h.reportRecords()[0], " Warning: segment of wire 1 shorter than twice its radius");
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
