#pragma once
// Symbols and arithmetic in the fields of a card deck, as decks of the
// later NEC generation and their editors write them: an SY card defines
// names ("SY len=0.33, rad=len/200"), and any field may then be a name or
// an expression of names and numbers.
//
// Expressions take + - * / ^ (power, right to left), parentheses, unary
// signs, the constant PI and the functions SQR and SQRT (square root), SIN,
// COS, TAN (of an angle in degrees), ATN (an angle in degrees), ABS, EXP,
// LOG (natural), LOG10, INT (toward zero) and SGN. Degrees, because every
// angle of a deck is in degrees. Names are read without regard to case.

#include <map>
#include <string>

namespace zantrix::nec {

// `text` in capitals: card names, symbols and functions are read without
// regard to case.
std::string upperCase(std::string text);

class Symbols {
public:
    // The value of `text`, or false with `error` saying why (an unknown
    // name, a division by zero, a malformed expression).
    bool evaluate(const std::string& text, double& value, std::string& error) const;

    // Reads the assignments of one SY card (its text after "SY"): one or
    // more "name=expression" separated by commas. Each is evaluated in turn,
    // so a later one may use an earlier one. False with `error` on the first
    // that does not read; the ones before it are kept.
    bool define(const std::string& assignments, std::string& error);

    bool empty() const { return values_.empty(); }

private:
    std::map<std::string, double> values_;
};

}  // namespace zantrix::nec
