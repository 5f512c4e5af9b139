/*
 * Supplies the local clock reading and the dialogue's two messages: a refusal goes to the console
 * or is thrown, a warning goes to console and report.
 */
#include "core/dialogue.h"

#include <ctime>
#include <string>

namespace zantrix {

LocalTime systemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LocalTime t;
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

void refuse(Dialogue& dialogue, std::string_view message) {
    if (dialogue.refusalEndsDialogue) throw Refusal{std::string(message)};
    std::string line = "  Refused: ";
    line.append(message);
    dialogue.console.plainLine(line);
}

void warn(Dialogue& dialogue, std::string_view message) {
    std::string line = "Warning: ";
    line.append(message);
    dialogue.console.plainLine(line);
    // The added blank fills the control column that plainLine does not use; if this write throws,
    // the console already shows the warning.
    dialogue.report.record(" " + line);
}

}  // namespace zantrix
