#pragma once
// Reading the typed answers, and the run-time error that ends a run when an
// answer cannot be read.
//
// Every read request starts with a new typed line (at most 132 characters).
// A line is read character by character and no more of it is kept than the
// longest legal answer needs: the 133rd character of a line (a CR before the
// line's LF aside) ends the run with the line-too-long error at once, so an
// endless line costs neither memory nor time.
// List-directed reads take 16-bit integers and single-precision reals
// separated by commas or blanks, with r*v repetitions, null values that leave
// a variable unchanged, a slash that ends the request, continuation on further
// lines when a line holds too few values, and values beyond the last variable
// ignored. "(F8.5)" reads a real from the first 8 characters of the line,
// "(A1)" the first character.
//
// An answer that cannot be converted throws RunError with the error number
// of the failure; so does the end of the input, which the dialogue cannot
// survive. The run driver catches it, writes the error report and ends the
// run; the analysis interface turns it into an error value. No step below
// them handles it.

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace zantrix {

// Error numbers of the run-time error report (class 14, "Data format").
constexpr int kErrorIntegerUnreadable = 1274;
constexpr int kErrorIntegerRange = 1251;
constexpr int kErrorRealUnreadable = 1236;
constexpr int kErrorLineTooLong = 1268;
constexpr int kDataFormatClass = 14;

// The longest typed line the console accepts.
constexpr size_t kMaxAnswerLength = 132;

struct RunError {
    enum class Kind { DataFormat, EndOfInput };
    Kind kind;
    int errorNumber;      // for DataFormat
    std::string request;  // the question whose answer failed
    long line;            // number of the typed line, from 1
    // For DataFormat, what is wrong with the line when it can be named: a
    // line too long, a carriage return inside the line (answers with CR-only
    // line ends), a byte-order mark before the first answer. Empty otherwise.
    std::string cause;
};

// What an F8.5 answer held besides its value: the typed field (its first 8
// characters, blanks removed at both ends) and whether a digit of its
// mantissa is not 0, so that a value that is 0 only in single precision can
// be told from a typed 0.
struct F85Field {
    std::string text;
    bool nonZeroDigit = false;
};

// One variable of a list-directed read.
class ListItem {
public:
    ListItem(int16_t& v) : integer_(&v) {}  // NOLINT: read into this variable
    ListItem(float& v) : real_(&v) {}       // NOLINT
    int16_t* integer() const { return integer_; }
    float* real() const { return real_; }

private:
    int16_t* integer_ = nullptr;
    float* real_ = nullptr;
};

// One answer handed over as values instead of a typed line, exact to the
// bit: the variables of a list-directed read in their order, the real of
// "(F8.5)" or the character of "(A1)".
struct GivenValue {
    enum class Kind { Integer, Real, Character };
    Kind kind = Kind::Integer;
    int16_t integer = 0;
    float real = 0.0f;
    char character = ' ';

    static GivenValue of(int16_t v) { return GivenValue{Kind::Integer, v, 0.0f, ' '}; }
    static GivenValue of(float v) { return GivenValue{Kind::Real, 0, v, ' '}; }
    static GivenValue of(char v) { return GivenValue{Kind::Character, 0, 0.0f, v}; }
};
using GivenAnswer = std::vector<GivenValue>;

class AnswerReader {
public:
    // Answers typed as lines on a stream. When `report` is given, its kept
    // records are written out before a typed line is read whenever the read
    // may have to wait (no character is at hand), so that OUTPUT is complete
    // while the program waits.
    AnswerReader(std::istream& in, Console& console, Report* report = nullptr)
        : in_(&in), console_(console), report_(report) {}
    // Answers handed over as values, one GivenAnswer per read request, in the
    // order the requests come. Every request takes one answer whose values
    // match its variables in number and kind; an answer that does not match
    // fails as an unreadable one, and the end of the list as the end of the
    // input. The list must outlive the reader.
    AnswerReader(const std::vector<GivenAnswer>& given, Console& console)
        : given_(&given), console_(console) {}

    // A list-directed read of the variables in order. `request` names the
    // question for the error report.
    void readList(std::initializer_list<ListItem> items, std::string_view request);
    // "(F8.5)".
    float readF85(std::string_view request, F85Field* field = nullptr);
    // "(A1)": the first character of the line, a blank for an empty line.
    char readA1(std::string_view request);

    // One real on a line of its own, list-directed; false, with `value`
    // unchanged, for a blank line (a handed-over answer without values),
    // which answers the question with its default. A line of several
    // values takes the first.
    bool readOptionalReal(float& value, std::string_view request);
    // True when the next answer can be a number or a null value: a typed
    // line that does not begin with a letter, or a handed-over answer whose
    // first value is a real. False at the end of the answers and for a line
    // such as "N" or "Y", which answers a later question; nothing is read.
    // A question added to a dialogue takes its answer only then, so answer
    // files written before it was asked keep their meaning.
    bool nextAnswerMayBeNumber();

    long linesRead() const { return linesRead_; }

private:
    const std::string& nextLine(std::string_view request);
    const GivenAnswer& nextGiven(std::string_view request);
    [[noreturn]] void fail(int errorNumber, std::string_view request) const;

    std::istream* in_ = nullptr;
    const std::vector<GivenAnswer>* given_ = nullptr;
    Console& console_;
    Report* report_ = nullptr;
    std::string line_;  // the line being read
    bool ended_ = false;
    long linesRead_ = 0;
};

// Conversions of single answer fields, exposed for their tests. Each returns
// false with the error number set when the text cannot be read.
bool parseListInteger(std::string_view token, int16_t& value, int& errorNumber);
bool parseListReal(std::string_view token, float& value, int& errorNumber);
bool parseF85(std::string_view line, float& value, int& errorNumber);
// The field of an F8.5 answer line, as described at F85Field.
F85Field f85Field(std::string_view line);
// The cause of a data-format error in line number `lineNumber`, as described
// at RunError; empty when none can be named.
std::string dataFormatCause(std::string_view line, long lineNumber, int errorNumber);

// The description an answer file may carry after its last answer, where the
// program reads no further line: the lines under a heading that begins
// "About this structure", blanks trimmed, empty lines left out, in order;
// none without that heading. The companions name a model by its first line.
std::vector<std::string> structureDescription(std::string_view answerText);

}  // namespace zantrix
