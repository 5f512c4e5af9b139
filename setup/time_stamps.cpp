/*
 * Formats clock readings as fixed-width date and time texts and stamps the start of a computation.
 * Both texts share one layout and differ in their fields and separator. stampStart stores them in
 * the model, then writes each line to the report and the console.
 */
#include "setup/time_stamps.h"

#include <string>

namespace zantrix {

namespace {

// Two decimal digits of a non-negative number: its tens and its units.
void putTwoDigits(Text10& text, size_t at, int v) {
    // Higher digits drop out: 124, from the year 2024, gives 12 % 10 = 2 and 124 % 10 = 4.
    text[at] = static_cast<char>('0' + (v / 10) % 10);
    text[at + 1] = static_cast<char>('0' + v % 10);
}

Text10 eightCharacters(int first, int second, int third, char separator) {
    Text10 text;
    // The fields below cover positions 0 to 7, so these blanks remain as the padding.
    text.fill(' ');
    putTwoDigits(text, 0, first);
    text[2] = separator;
    putTwoDigits(text, 3, second);
    text[5] = separator;
    putTwoDigits(text, 6, third);
    return text;
}

std::string asString(const Text10& t) { return std::string(t.begin(), t.end()); }

}  // namespace

Text10 systemDateText(const Clock& clock) {
    LocalTime now = clock();
    return eightCharacters(now.month, now.day, now.year - 1900, '-');
}

Text10 systemTimeText(const Clock& clock) {
    LocalTime now = clock();
    return eightCharacters(now.hour, now.minute, now.second, ':');
}

void stampStart(ModelState& model, Dialogue& dialogue) {
    model.dateText = systemDateText(dialogue.clock);
    model.timeText = systemTimeText(dialogue.clock);
    const std::string date = Fmt(" Date = ").t(asString(model.dateText)).str();
    dialogue.report.record(date);
    dialogue.console.record(date);
    const std::string start = Fmt(" Start Time = ").t(asString(model.timeText)).str();
    dialogue.report.record(start);
    dialogue.console.record(start);
}

}  // namespace zantrix
