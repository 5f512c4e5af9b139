#pragma once
// Reading one fixed-point field of a report record: the text a Fw.d edit
// descriptor writes, right-aligned in w columns, d digits after the point,
// no leading zero before the point, w asterisks when the value did not fit.

#include <optional>
#include <string>
#include <string_view>

namespace zantrix::report {

struct FieldResult {
    std::optional<double> value;  // set when the field reads as a number
    std::string problem;          // why it does not, when value is empty
};

// Reads columns [first, first + width) of record as an Fw.d field with the
// given number of decimals. A record shorter than the field is a problem,
// as is anything but leading blanks, an optional minus sign, digits, one
// point and exactly `decimals` digits after it.
FieldResult readFixedField(std::string_view record, size_t first, size_t width, int decimals);

// A whole number written as text: an optional minus sign and digits, no
// blanks, within the range of int. Empty for anything else.
std::optional<int> readIntegerText(std::string_view text);

// True when columns [first, first + width) of record hold only blanks.
bool blankColumns(std::string_view record, size_t first, size_t width);

// The text of columns [first, first + width), leading and trailing blanks
// removed; empty when the record is shorter.
std::string trimmedColumns(std::string_view record, size_t first, size_t width);

}  // namespace zantrix::report
