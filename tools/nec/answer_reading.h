#pragma once
// Reading an answer file as an answer set: the first pass of the file
// through the program's own readers (readAnswerFile of app/analysis.h), so
// that exactly what the program takes is exported. The lines after the last
// answer that an imported file carries ("About this structure") become the
// set's comments.

#include <string>

#include "tools/nec/nec_model.h"

namespace zantrix::nec {

struct AnswerReading {
    AnswerSet answers;
    std::string error;  // empty when the file was read
};

AnswerReading readAnswerSet(const std::string& text);

}  // namespace zantrix::nec
