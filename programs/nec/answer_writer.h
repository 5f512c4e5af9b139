#pragma once
// Writing an answer set as an answer file the program reads from its
// standard input: one answer per line, each followed by a comment saying what
// it answers, in the order the dialogue asks.
//
// The reals of list-directed answers are written with a decimal point and
// nine significant digits (every single-precision value reads back as it
// was). The radius is read from columns 1 to 8, where a number without a
// decimal point would get five implied decimals and blanks count as zeros,
// so it fills exactly eight columns with a decimal point, its comment
// starting after them.

#include <string>

#include "decks/nec_model.h"

namespace zantrix::nec {

std::string writeAnswers(const AnswerSet& answers);

// A real as a list-directed answer (shortReal), always with a
// decimal point ("2.0", "0.25", "1.5e-05").
std::string listReal(double value);

// The radius as exactly eight characters for the "(F8.5)" field, the
// closest of the fixed and exponent forms that fit.
std::string radiusField(double radius);

}  // namespace zantrix::nec
