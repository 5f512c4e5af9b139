/*
 * Carries the dialogue's side of an answer that is refused, doubtful or stamped with the time.
 * askYesNo reads one character, works out how it will be taken and passes any doubt to warn, which
 * sends the same text to the console and the report. refuse either prints or throws, so code after
 * a call to it runs only while refusalEndsDialogue is false.
 */
#include "core/dialogue.h"

#include <ctime>
#include <string>

#include "core/warning_codes.h"

namespace zantrix {

LocalTime systemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LocalTime t;
    // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2.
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

void warn(Dialogue& dialogue, std::string_view code, std::string_view message) {
    std::string line = "Warning: ";
    line.append(message);
    dialogue.console.plainLine(line);
    dialogue.report.record(" " + line);
    if (dialogue.warningCodes != nullptr) dialogue.warningCodes->emplace_back(code);
}

char askYesNo(Dialogue& dialogue, std::string_view request, char decisive) {
    const char answer = dialogue.answers.readA1(request);
    if (answer == ' ' || answer == 'Y' || answer == 'N') return answer;
    // What the answer means to the dialogue, and to the user.
    const bool yesTaken = (answer == decisive) == (decisive == 'Y');
    // With decisive 'Y', a 'y' gives false == true, so no; with decisive 'N', an 'n' gives false
    // == false, so yes.
    const char* taken = yesTaken ? "yes" : "no";
    // A character that is not printable is named by its code, so that the
    // warning stays a line of text in OUTPUT.
    std::string message = "the answer ";
    // Unsigned, so that a byte from 0x80 up cannot turn negative and index outside the hex digits.
    const unsigned char code = static_cast<unsigned char>(answer);
    if (code > ' ' && code < 0x7F) {
        message += '"';
        message += answer;
        message += '"';
    } else {
        const char* hex = "0123456789ABCDEF";
        message += std::string("beginning with byte 0x") + hex[code >> 4] + hex[code & 15];
    }
    message += " to \"";
    message.append(request);
    message += "\" is taken as ";
    message += taken;
    const char lower = static_cast<char>(decisive - 'A' + 'a');
    const char other = decisive == 'Y' ? 'n' : 'y';
    if (answer == lower) {
        message += std::string(": only an upper-case ") + decisive + " means " +
                   (decisive == 'Y' ? "yes" : "no") + " here";
    } else if (answer == other) {
        return answer;  // a lower-case letter that means what it says
    } else {
        message +=
            ": it is neither Y nor N, so the answers are probably out of step with the "
            "questions";
    }
    warn(dialogue, warning_code::kYesNo, message);
    // The raw character goes back, not the meaning worked out above; the caller still has to
    // compare it with the same decisive letter.
    return answer;
}

}  // namespace zantrix
