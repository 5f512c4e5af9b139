/*
 * Turns typed answer lines, or ready-made lists of values, into 16-bit integers, single-precision
 * reals and characters. Each read method of AnswerReader first branches on given_: nextGiven hands
 * out one stored answer, while nextLine fills line_ from the stream buffer and the free parse
 * functions convert pieces of it. Both sources advance linesRead_, which is the line number in
 * errors and also the index into the given list, so it must move once per answer. A failed
 * conversion comes back as false with an error number, and fail throws it as a RunError whose
 * cause is worked out from line_.
 */
#include "core/answers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <string>
#include <vector>

namespace zantrix {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The letter itself never reaches strtof: both real parsers skip it and decimalToFloat writes its
// own 'e', so "1D3" and "1E3" give the same value.
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The error number of a given value of the wrong kind for its variable.
int mismatchError(bool integerWanted) {
    return integerWanted ? kErrorIntegerUnreadable : kErrorRealUnreadable;
}

// Converts "digits" x 10^exponent10 (digits non-empty, decimal only) to the
// nearest single-precision value; false when it lies beyond the range.
bool decimalToFloat(const std::string& digits, long exponent10, float& value) {
    // For the at most 132 digits of a line the clamp changes no result: nonzero digits x 10^100000
    // still overflow and digits x 10^-100000 still give 0.
    if (exponent10 > 100000) exponent10 = 100000;
    if (exponent10 < -100000) exponent10 = -100000;
    // The digits carry no decimal point, the point having been moved into the exponent, so the
    // locale's decimal character has no effect on strtof.
    std::string text = digits + "e" + std::to_string(exponent10);
    errno = 0;
    float v = std::strtof(text.c_str(), nullptr);
    // Only overflow is refused. A number too small for single precision passes as 0 or as a
    // subnormal value.
    if (std::isinf(v)) return false;
    value = v;
    return true;
}

}  // namespace

// Writes value only on success, so a caller's variable survives a failed read. An empty token or a
// lone sign is unreadable.
bool parseListInteger(std::string_view token, int16_t& value, int& errorNumber) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    if (i == token.size()) {
        errorNumber = kErrorIntegerUnreadable;
        return false;
    }
    long magnitude = 0;
    bool tooLarge = false;
    for (; i < token.size(); ++i) {
        if (!isDigit(token[i])) {
            errorNumber = kErrorIntegerUnreadable;
            return false;
        }
        // Accumulation stops once magnitude has seven significant digits, so no length of token
        // overflows the long. The scan still goes on to the end, so "99999999x" is reported as
        // unreadable, not as out of range.
        if (magnitude < 1000000)
            magnitude = magnitude * 10 + (token[i] - '0');
        else
            tooLarge = true;
    }
    // The sign is applied in long, before the range check, so "-32768" passes while "32768" fails.
    long v = negative ? -magnitude : magnitude;
    if (tooLarge || v < -32768 || v > 32767) {
        errorNumber = kErrorIntegerRange;
        return false;
    }
    value = static_cast<int16_t>(v);
    return true;
}

// Collects the mantissa digits without their point and counts those after it. "-1.25E2" gives
// digits "125", two fraction digits and exponent 2, so 125 x 10^0 is converted and then negated.
// The error number is set at once and means something only when false is returned.
bool parseListReal(std::string_view token, float& value, int& errorNumber) {
    errorNumber = kErrorRealUnreadable;
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    std::string digits;
    long fractionDigits = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < token.size(); ++i) {
        char c = token[i];
        if (isDigit(c)) {
            digits += c;
            anyDigit = true;
            if (point) ++fractionDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // The mantissa ends at the first character that cannot belong to it. A second point
            // also ends it, and as no exponent letter it then makes "1.5.2" unreadable.
            break;
        }
    }
    if (!anyDigit) return false;
    long exponent = 0;
    if (i < token.size()) {
        if (!isExponentLetter(token[i])) return false;
        ++i;
        bool expNegative = false;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            expNegative = token[i++] == '-';
        if (i == token.size()) return false;
        for (; i < token.size(); ++i) {
            if (!isDigit(token[i])) return false;
            // Further exponent digits are checked but no longer added once the value reaches
            // 1000000, which is already far beyond the clamp in decimalToFloat.
            if (exponent < 1000000) exponent = exponent * 10 + (token[i] - '0');
        }
        if (expNegative) exponent = -exponent;
    }
    float v;
    if (!decimalToFloat(digits, exponent - fractionDigits, v)) return false;
    value = negative ? -v : v;
    return true;
}

// Differs from parseListReal in three ways: blanks after the first character count as zeros, a
// missing point implies five decimals, and the exponent may start with a bare sign. "299.8" gives
// 299.8, "1234567" gives 12.34567, and "1.5+2" gives 150. An all-blank field reads as 0.
bool parseF85(std::string_view line, float& value, int& errorNumber) {
    errorNumber = kErrorRealUnreadable;
    std::string_view field = line.substr(0, 8);
    size_t comma = field.find(',');
    // A comma ends the field early, so "1.5,99" reads as 1.5 and the blanks-as-zeros rule does not
    // reach past the comma.
    if (comma != std::string_view::npos) field = field.substr(0, comma);
    size_t i = 0;
    while (i < field.size() && isBlank(field[i])) ++i;  // leading blanks have no effect
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // Inside the typed field every further blank or tab is the digit 0.
    std::string digits;
    long fractionDigits = 0;
    bool point = false;
    for (; i < field.size(); ++i) {
        // Trailing blanks change a number without a point: "5" is 0.00005, but "5" followed by
        // three blanks is 5000 x 10^-5 = 0.05. After a point they add only zeros to the fraction.
        char c = isBlank(field[i]) ? '0' : field[i];
        if (isDigit(c)) {
            digits += c;
            if (point) ++fractionDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    long exponent = 0;
    if (i < field.size()) {
        char c = field[i];
        if (isExponentLetter(c)) {
            ++i;
        } else if (c != '+' && c != '-') {
            return false;
        }
        bool expNegative = false;
        if (i < field.size() && (field[i] == '+' || field[i] == '-'))
            expNegative = field[i++] == '-';
        if (i == field.size()) return false;
        for (; i < field.size(); ++i) {
            char e = isBlank(field[i]) ? '0' : field[i];
            if (!isDigit(e)) return false;
            // Needs no cap on its growth, because the field has at most eight characters.
            exponent = exponent * 10 + (e - '0');
        }
        if (expNegative) exponent = -exponent;
    }
    // Reached with no digits for a blank field, a lone sign or a lone point; strtof needs at least
    // one digit before the exponent.
    if (digits.empty()) digits = "0";
    // Without a decimal point the last five digits are the fraction.
    long scale = point ? fractionDigits : 5;
    float v;
    if (!decimalToFloat(digits, exponent - scale, v)) return false;
    value = negative ? -v : v;
    return true;
}

F85Field f85Field(std::string_view line) {
    F85Field field;
    std::string_view text = line.substr(0, 8);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return field;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    field.text = std::string(text);
    for (char c : text) {
        // Stopping at the exponent letter keeps the 5 of "0.0E5" from counting as a mantissa
        // digit. "1E-60" sets the flag although its value is 0 in single precision.
        if (isExponentLetter(c) || c == ',') break;
        if (c >= '1' && c <= '9') field.nonZeroDigit = true;
    }
    return field;
}

// The order of the tests matters. A file with CR-only line ends arrives as one long line and fails
// as too long, so the carriage return must be looked for before the length is blamed.
std::string dataFormatCause(std::string_view line, long lineNumber, int errorNumber) {
    if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
        return "The answers begin with a UTF-8 byte-order mark (bytes EF BB BF): save them as "
               "plain text without it.";
    if (line.find('\r') != std::string_view::npos)
        return "The line holds a carriage return (CR) that ends no line: the answers have CR-only "
               "line ends; save them with LF or CR LF line ends.";
    if (errorNumber == kErrorLineTooLong)
        return "The line is longer than " + std::to_string(kMaxAnswerLength) + " characters.";
    return "";
}

// Works on the stream buffer directly, so the stream's own state flags are not updated and ended_
// remembers the end instead. The returned reference is to line_, which the next call overwrites;
// views into it must not be kept across calls.
const std::string& AnswerReader::nextLine(std::string_view request) {
    std::streambuf* in = in_->rdbuf();
    line_.clear();
    using Traits = std::streambuf::traits_type;
    // A line of the greatest legal length with its CR is kMaxAnswerLength + 1
    // characters; one more shows the line is too long, whatever follows.
    bool lineEnd = false;
    while (!ended_ && line_.size() <= kMaxAnswerLength + 1) {
        // Reading blocks only when no answer characters are at hand (none in
        // the stream's buffer, none the system reports ready), at the start
        // of a line or within one: the kept records go out then, so that
        // OUTPUT is complete while the program waits, and a script read from
        // a file costs no write per answer. The buffer is checked first, so
        // a character at hand costs no call to the system.
        if (report_ != nullptr && (in == nullptr || in->in_avail() <= 0)) report_->flush();
        const Traits::int_type c = in == nullptr ? Traits::eof() : in->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            ended_ = true;
        } else if (Traits::to_char_type(c) == '\n') {
            lineEnd = true;
            break;
        } else {
            line_ += Traits::to_char_type(c);
        }
    }
    // An empty line closed by LF is a valid answer; only nothing at all before the end of the
    // stream is the end of input. A last line without LF is still accepted, and the call after it
    // throws. The reported number is that of the line that was expected.
    if (!lineEnd && line_.empty()) {
        throw RunError{RunError::Kind::EndOfInput, 0, std::string(request), linesRead_ + 1, ""};
    }
    // Counted before the length check, so that fail reports the number of this line and not of the
    // one before.
    ++linesRead_;
    console_.answerTaken();
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (line_.size() > kMaxAnswerLength) fail(kErrorLineTooLong, request);
    return line_;
}

// Returns a reference into the caller's list, and takes one entry per request however many values
// it holds.
const GivenAnswer& AnswerReader::nextGiven(std::string_view request) {
    if (static_cast<size_t>(linesRead_) >= given_->size()) {
        throw RunError{RunError::Kind::EndOfInput, 0, std::string(request), linesRead_ + 1, ""};
    }
    ++linesRead_;
    console_.answerTaken();
    return (*given_)[static_cast<size_t>(linesRead_ - 1)];
}

bool AnswerReader::readOptionalReal(float& value, std::string_view request) {
    if (given_ != nullptr) {
        const GivenAnswer& answer = nextGiven(request);
        if (answer.empty()) return false;
        if (answer.size() != 1 || answer[0].kind != GivenValue::Kind::Real)
            fail(kErrorRealUnreadable, request);
        value = answer[0].real;
        return true;
    }
    const std::string& line = nextLine(request);
    size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    // A leading comma or slash is a null value and counts as no answer, just like a blank line.
    if (pos == line.size() || line[pos] == ',' || line[pos] == '/') return false;
    size_t end = pos;
    while (end < line.size() && !isBlank(line[end]) && line[end] != ',' && line[end] != '/') ++end;
    int err = 0;
    float v = 0.0f;
    if (!parseListReal(std::string_view(line.data() + pos, end - pos), v, err)) fail(err, request);
    value = v;
    return true;
}

// Only looks at the next character and leaves it for the following read. An empty line shows its
// LF, which is no letter, so the result is true and readOptionalReal then picks the default.
bool AnswerReader::nextAnswerMayBeNumber() {
    if (given_ != nullptr) {
        if (static_cast<size_t>(linesRead_) >= given_->size()) return false;
        const GivenAnswer& answer = (*given_)[static_cast<size_t>(linesRead_)];
        return !answer.empty() && answer[0].kind == GivenValue::Kind::Real;
    }
    std::streambuf* in = in_->rdbuf();
    if (ended_ || in == nullptr) return false;
    // sgetc can block just as a read does, so the kept records must go out first here too.
    if (report_ != nullptr && in->in_avail() <= 0) report_->flush();
    using Traits = std::streambuf::traits_type;
    const Traits::int_type c = in->sgetc();
    if (Traits::eq_int_type(c, Traits::eof())) return false;
    const char first = Traits::to_char_type(c);
    return !((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'));
}

// Copies the request into the error, so the RunError stays valid after the reader and its line are
// gone. With given answers line_ stays empty and so does the cause.
void AnswerReader::fail(int errorNumber, std::string_view request) const {
    throw RunError{RunError::Kind::DataFormat, errorNumber, std::string(request), linesRead_,
                   dataFormatCause(line_, linesRead_, errorNumber)};
}

// Variables are stored one by one, so those before a failing value keep their new contents when
// RunError is thrown. Of "1,,3*2.5/" the first variable takes 1, the second stays unchanged, the
// next three take 2.5 and the slash leaves the rest alone.
void AnswerReader::readList(std::initializer_list<ListItem> items, std::string_view request) {
    if (given_ != nullptr) {
        const GivenAnswer& answer = nextGiven(request);
        if (answer.size() != items.size()) fail(kErrorIntegerUnreadable, request);
        size_t k = 0;
        for (const ListItem& slot : items) {
            const GivenValue& value = answer[k++];
            const bool integerWanted = slot.integer() != nullptr;
            const GivenValue::Kind wanted =
                integerWanted ? GivenValue::Kind::Integer : GivenValue::Kind::Real;
            if (value.kind != wanted) fail(mismatchError(integerWanted), request);
            if (integerWanted)
                *slot.integer() = value.integer;
            else
                *slot.real() = value.real;
        }
        return;
    }
    std::vector<ListItem> slots(items);
    size_t next = 0;
    // The flag outlives the line: after "1" a next line ",2" starts with the separator of the 1,
    // while after "1," the same line starts with a null value.
    bool commaPending = true;  // a comma at the very start is a null value
    while (next < slots.size()) {
        const std::string& line = nextLine(request);
        size_t pos = 0;
        // Ends as soon as the last variable is filled, so whatever follows on the line is not even
        // parsed: "5 abc" is a good answer for one integer.
        while (next < slots.size()) {
            while (pos < line.size() && isBlank(line[pos])) ++pos;
            if (pos == line.size()) break;  // the request continues on the next line
            char c = line[pos];
            if (c == '/') return;
            if (c == ',') {
                if (commaPending) ++next;  // two commas in a row: a null value
                commaPending = true;
                ++pos;
                continue;
            }
            size_t end = pos;
            while (end < line.size() && !isBlank(line[end]) && line[end] != ',' && line[end] != '/')
                ++end;
            std::string_view token(line.data() + pos, end - pos);
            pos = end;
            // A value ends at its separator; a comma right after it is that
            // separator, not the start of a null value.
            while (pos < line.size() && isBlank(line[pos])) ++pos;
            commaPending = false;
            if (pos < line.size() && line[pos] == ',') {
                commaPending = true;
                ++pos;
            }
            long repeat = 1;
            size_t star = token.find('*');
            if (star != std::string_view::npos) {
                int16_t r;
                int err;
                // Every bad count, such as "0*5", "*5" or "40000*1", is reported as an unreadable
                // integer; the number in err is not used.
                if (!parseListInteger(token.substr(0, star), r, err) || r < 1)
                    fail(kErrorIntegerUnreadable, request);
                repeat = r;
                token.remove_prefix(star + 1);
                if (token.empty()) {  // r* : r null values
                    // May step past the last slot, which both loops accept because they test with
                    // less-than.
                    next += static_cast<size_t>(repeat);
                    continue;
                }
            }
            // A count larger than the remaining variables is cut off. The token is converted anew
            // for each slot because kinds may differ: "2*3" can fill an integer with 3 and a real
            // with 3.0.
            for (long k = 0; k < repeat && next < slots.size(); ++k, ++next) {
                int err = 0;
                const ListItem& slot = slots[next];
                if (slot.integer() != nullptr) {
                    int16_t v;
                    if (!parseListInteger(token, v, err)) fail(err, request);
                    *slot.integer() = v;
                } else {
                    float v;
                    if (!parseListReal(token, v, err)) fail(err, request);
                    *slot.real() = v;
                }
            }
        }
    }
}

float AnswerReader::readF85(std::string_view request, F85Field* field) {
    if (given_ != nullptr) {
        const GivenAnswer& answer = nextGiven(request);
        if (answer.size() != 1 || answer[0].kind != GivenValue::Kind::Real)
            fail(kErrorRealUnreadable, request);
        // A handed-over value has no typed text, so the field is reset and keeps nothing from an
        // earlier read.
        if (field != nullptr) *field = F85Field{};
        return answer[0].real;
    }
    const std::string& line = nextLine(request);
    float v = 0.0f;
    int err = 0;
    if (!parseF85(line, v, err)) fail(err, request);
    if (field != nullptr) *field = f85Field(line);
    return v;
}

char AnswerReader::readA1(std::string_view request) {
    if (given_ != nullptr) {
        const GivenAnswer& answer = nextGiven(request);
        if (answer.size() != 1 || answer[0].kind != GivenValue::Kind::Character)
            fail(kErrorRealUnreadable, request);
        return answer[0].character;
    }
    const std::string& line = nextLine(request);
    // Leading blanks are not skipped: " Y" yields a blank, not Y.
    return line.empty() ? ' ' : line[0];
}

// Scans the whole text by itself, without an AnswerReader. The heading must start in the first
// column with exactly these 20 characters, and the rest of its line is dropped.
std::vector<std::string> structureDescription(std::string_view answerText) {
    std::vector<std::string> lines;
    bool inside = false;
    size_t at = 0;
    while (at < answerText.size()) {
        size_t end = answerText.find('\n', at);
        if (end == std::string_view::npos) end = answerText.size();
        std::string_view line = answerText.substr(at, end - at);
        // For a last line without LF this lands one past the end, which finishes the loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!inside) {
            inside = line.substr(0, 20) == "About this structure";
            continue;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        const size_t last = line.find_last_not_of(" \t");
        lines.emplace_back(line.substr(first, last - first + 1));
    }
    return lines;
}

}  // namespace zantrix
