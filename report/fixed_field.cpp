/*
 * Turns fixed columns of a report record into doubles, ints or trimmed text, and tells the caller
 * through the result when the text does not read. readFixedField checks the shape of a field
 * character by character and calls strtod only once the text is known to be a plain decimal
 * number. Columns count from 0, and the functions share no state, so they may be called in any
 * order.
 */
#include "report/fixed_field.h"

#include <cstdlib>
#include <utility>

namespace zantrix::report {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

FieldResult failure(std::string why) {
    FieldResult read;
    read.error = std::move(why);
    return read;
}

}  // namespace

FieldResult readFixedField(std::string_view record, size_t first, size_t width, int decimals) {
    if (record.size() < first + width)
        return failure("record ends before column " + std::to_string(first + width));
    const std::string_view field = record.substr(first, width);
    // Tested before the digits so that an overflow gets its own message. A field of zero width
    // ends here too.
    if (field.find_first_not_of('*') == std::string_view::npos)
        return failure("field overflow (asterisks)");
    size_t at = field.find_first_not_of(' ');
    if (at == std::string_view::npos) return failure("empty field");
    const size_t start = at;
    if (field[at] == '-') ++at;
    // Digits before the point may be absent: "  -.500" with 3 decimals counts 0 here and 3 after
    // the point, and gives -0.5.
    size_t intDigits = 0;
    while (at < field.size() && isDigit(field[at])) ++at, ++intDigits;
    if (at == field.size() || field[at] != '.')
        return failure("no decimal point in '" + std::string(field) + "'");
    ++at;
    size_t fracDigits = 0;
    while (at < field.size() && isDigit(field[at])) ++at, ++fracDigits;
    if (at != field.size() || fracDigits != static_cast<size_t>(decimals))
        return failure("not a number with " + std::to_string(decimals) + " decimals in '" +
                       std::string(field) + "'");
    if (intDigits + fracDigits == 0) return failure("no digits in '" + std::string(field) + "'");
    // strtod needs a terminated string, which a view into the record is not.
    const std::string text(field.substr(start));
    FieldResult read;
    read.ok = true;
    read.value = std::strtod(text.c_str(), nullptr);
    return read;
}

std::optional<int> readIntegerText(std::string_view text) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++at;
    // A lone minus sign has no digits left and is refused. At most 9 digits keeps the value within
    // 999999999, which a 32-bit int holds.
    if (at == text.size() || text.size() - at > 9) return std::nullopt;
    long value = 0;
    for (; at < text.size(); ++at) {
        if (!isDigit(text[at])) return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    return static_cast<int>(negative ? -value : value);
}

bool blankColumns(std::string_view record, size_t first, size_t width) {
    // A zero width at the very end of the record counts as blank; the row readers rely on this
    // when nothing follows the last field.
    if (record.size() < first + width) return false;
    return record.substr(first, width).find_first_not_of(' ') == std::string_view::npos;
}

std::string trimmedColumns(std::string_view record, size_t first, size_t width) {
    if (record.size() <= first) return "";
    // substr stops at the end of the record, so a record that ends inside the field gives the part
    // it has.
    std::string_view part = record.substr(first, width);
    const size_t b = part.find_first_not_of(' ');
    if (b == std::string_view::npos) return "";
    const size_t e = part.find_last_not_of(' ');
    return std::string(part.substr(b, e - b + 1));
}

}  // namespace zantrix::report
