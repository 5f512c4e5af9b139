#pragma once
// What every dialogue step is handed besides the model: the console, the
// report file, the answer reader, the clock, and the answers the program
// remembers from one read to the next.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/answers.h"
#include "core/records.h"
#include "core/typed_input.h"

namespace zantrix {

// A local date and time of day, to whole seconds.
struct LocalTime {
    int year = 2000;  // full year, e.g. 2024
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;
    int second = 0;
};

using Clock = std::function<LocalTime()>;

// The system's local time, truncated to whole seconds.
LocalTime systemLocalTime();

// Work values of the dialogue that keep their last value from one read to
// the next (a null answer, such as an empty value between two commas, leaves
// them as they were). They start at zero and live for the whole run.
struct RememberedAnswers {
    int16_t segmentCount = 0;
    float endOne[3] = {0.0f, 0.0f, 0.0f};
    int16_t endOneConnection = 0;
    float endTwo[3] = {0.0f, 0.0f, 0.0f};
    int16_t endTwoConnection = 0;
    float sourceMagnitude = 0.0f;
    float sourcePhase = 0.0f;
    float loadResistance = 0.0f;
    float loadReactance = 0.0f;
};

struct Dialogue {
    Console& console;
    Report& report;
    AnswerReader& answers;
    Clock clock;
    RememberedAnswers remembered{};
    // When true, a refusal ends the dialogue (refuse throws Refusal) instead
    // of asking the question again: for answers handed over by a program,
    // which has no second answer to give.
    bool refusalEndsDialogue = false;
    // True when the run's points are held in single precision (the default
    // arithmetic). The precise arithmetic segments every wire again in double
    // precision from its typed ends, so the warning about coordinates too
    // large for single precision does not apply to it.
    bool pointsInSinglePrecision = true;
    // When set, warn appends the code of every warning given, in order
    // (core/warning_codes.h).
    std::vector<std::string>* warningCodes = nullptr;
};

// True in the precise arithmetic: the run segments its wires again in
// double precision, and the questions it alone takes (a real ground, the
// wires' conductivity) are asked.
inline bool preciseArithmetic(const Dialogue& dialogue) {
    return !dialogue.pointsInSinglePrecision;
}

// A refused answer, thrown by refuse when the dialogue's refusalEndsDialogue
// is set; the message is the one the console would have shown.
struct Refusal {
    std::string message;
};

// Tells the user on the console why an answer was refused, before the
// question is asked again: the line "  Refused: " and the message. Refusals
// are never written to the report file, which records accepted input only.
// With refusalEndsDialogue set it throws Refusal instead and writes nothing.
void refuse(Dialogue& dialogue, std::string_view message);

// Tells the user of a doubt about the input or the results while the run goes
// on: the console line "Warning: " and the message, on a line of its own
// (never after a prompt on the same line), then the same text as one record of
// OUTPUT, " Warning: " and the message, which no report section begins with.
// The message is one line; `code` is the warning's short code
// (core/warning_codes.h), kept in dialogue.warningCodes when that is set.
void warn(Dialogue& dialogue, std::string_view code, std::string_view message);

// Reads the answer to a yes/no question, "(A1)", and returns its character.
// The dialogue decides by one character: `decisive` is the one answer that
// counts ('Y' where only Y means yes, 'N' where only N means no), and every
// other answer means the opposite. An answer that the user would read
// otherwise is taken all the same, with a warning naming what it is taken
// as: the lower-case form of the decisive letter ("y" taken as no, "n" or
// "no" as yes), and a character that is neither Y nor N in either case (the
// answers are probably out of step with the questions). A blank answer is
// taken silently.
char askYesNo(Dialogue& dialogue, std::string_view request, char decisive);

}  // namespace zantrix
