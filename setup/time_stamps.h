#pragma once
// The date and time stamps of a computation: 10-character texts, the
// start stamp before the matrix is built, and the end time of every pass.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// "MM-DD-YY" and two blanks, for the clock's local date.
Text10 systemDateText(const Clock& clock);
// "HH:MM:SS" and two blanks, for the clock's local time, truncated to whole
// seconds.
Text10 systemTimeText(const Clock& clock);

// Sets dateText and timeText and writes the " Date = " and " Start Time = "
// lines, each to OUTPUT first and then to the console.
void stampStart(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
