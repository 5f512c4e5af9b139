// Reading typed answers: list-directed, "(F8.5)" and "(A1)", and the errors
// that end a run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "core/answers.h"
#include "core/numeric.h"

namespace zantrix {
namespace {

// Feeds typed text to an AnswerReader from memory: the text goes into a string stream, the console
// writes to another, and the reader is built on the input stream and the console. A test makes one
// object per script and calls reader() for each request, so that successive requests go on through
// the same text.
class Answers {
public:
    explicit Answers(const std::string& text)
        : in_(text), console_(out_, false), reader_(in_, console_) {}
    // Hands out the one reader by reference, so its place in the text and its count of lines carry
    // over from call to call.
    AnswerReader& reader() { return reader_; }

private:
    // Members are initialised in this order: console_ is built from out_, and reader_ from in_ and
    // console_, so the streams must stay above their users.
    std::istringstream in_;
    std::ostringstream out_;
    Console console_;
    AnswerReader reader_;
};

// Runs `read` over `text` and returns a copy of the RunError it throws, so a test can check the
// fields outside a catch block. An exception of another type passes through.
RunError errorOf(const std::function<void(AnswerReader&)>& read, const std::string& text) {
    Answers a(text);
    try {
        read(a.reader());
    } catch (const RunError& e) {
        return e;
    }
    // ADD_FAILURE lets the function go on to return a value; a fatal assertion would need a void
    // function. The RunError returned after it only satisfies the return type, as the test has
    // failed already.
    ADD_FAILURE() << "no error for: " << text;
    return RunError{RunError::Kind::DataFormat, 0, "", 0, ""};
}

TEST(ListDirectedInput, ReadsValuesSeparatedByCommasOrBlanks) {
    // Blanks around a comma belong to that one separator: "-2  ,3e1" gives two values with no null
    // value between them.
    Answers a("  1.5, -2  ,3e1\n");
    float x = 0, y = 0, z = 0;
    a.reader().readList({x, y, z}, "End one coordinates (X,Y,Z) :");
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(z, 30.0f);
}

TEST(ListDirectedInput, ContinuesOnTheNextLineAndIgnoresExtraValues) {
    Answers a("1\n\n2 3 4\n7,8\n");
    float x = 0, y = 0, z = 0;
    a.reader().readList({x, y, z}, "coordinates");
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    int16_t n = 0;
    a.reader().readList({n}, "count");  // a new request starts with a new line
    EXPECT_EQ(n, 7);
    // The empty line counts too: three lines for the first request and one for the second.
    EXPECT_EQ(a.reader().linesRead(), 4);
}

TEST(ListDirectedInput, NullValuesAndSlashLeaveVariablesUnchanged) {
    struct Case {
        const char* text;
        float x, y, z;
    };
    // An expected 9, 8 or 7 in its own column marks a variable that kept its starting value. In
    // the first row the comma that ends the line makes no null value, so z takes 6 from the next
    // line; in "1,\n,3" the comma that opens the second line does, so y stays 8.
    const Case cases[] = {
        {",5,\n6\n", 9.0f, 5.0f, 6.0f},  // leading comma: first is null
        {"1,,3\n", 1.0f, 8.0f, 3.0f},
        {"1 , , 3\n", 1.0f, 8.0f, 3.0f},
        {"1/\n", 1.0f, 8.0f, 7.0f},
        {"1,\n,3\n", 1.0f, 8.0f, 3.0f},
        {"2*4 5\n", 4.0f, 4.0f, 5.0f},
        {"2* 5\n", 9.0f, 8.0f, 5.0f},  // r* alone: r null values
        {"3*1.5\n", 1.5f, 1.5f, 1.5f},
        {"1 2 3 / 4\n", 1.0f, 2.0f, 3.0f},
        {"1d1 -2.5E-1 .5\n", 10.0f, -0.25f, 0.5f},
        {"\t1\t2\t3\n", 1.0f, 2.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Answers a(c.text);
        // Three different starting values, so that a value left alone can be told from one read or
        // copied into the wrong place.
        float x = 9.0f, y = 8.0f, z = 7.0f;
        a.reader().readList({x, y, z}, "three values");
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
    }
}

TEST(ListDirectedInput, MixesIntegersAndRealsInOrder) {
    Answers a("5 1.0 90\n");
    int16_t pulse = 0;
    float v = 0, p = 0;
    // The type of each variable decides how its item is read: 5 as an integer, 1.0 and 90 as
    // reals.
    a.reader().readList({pulse, v, p}, "Pulse number, voltage, phase (degrees):");
    EXPECT_EQ(pulse, 5);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(p, 90.0f);
}

TEST(ListDirectedInput, ReportsEveryUnreadableValueWithItsNumber) {
    // One character over the limit of 132. The digits would also overflow an int16_t, so the row
    // shows that the length error comes before the range error.
    const std::string tooLong = std::string(133, '1') + "\n";
    struct Case {
        const char* text;
        bool integer;
        int number;
    };
    // `integer` picks the kind of variable asked for. Integers have an error number of their own
    // for range (32768 is one too many), while a real beyond float, such as 1E39, counts as
    // unreadable. Hexadecimal, inf and nan, which strtof would accept, are refused.
    const Case cases[] = {
        {"two\n", true, kErrorIntegerUnreadable}, {"1.5\n", true, kErrorIntegerUnreadable},
        {"+\n", true, kErrorIntegerUnreadable},   {"32768\n", true, kErrorIntegerRange},
        {"-32769\n", true, kErrorIntegerRange},   {"99999999999999\n", true, kErrorIntegerRange},
        {"x*2\n", true, kErrorIntegerUnreadable}, {"abc\n", false, kErrorRealUnreadable},
        {"1E39\n", false, kErrorRealUnreadable},  {"-1e39\n", false, kErrorRealUnreadable},
        {"1.2.3\n", false, kErrorRealUnreadable}, {"1e\n", false, kErrorRealUnreadable},
        {"0x10\n", false, kErrorRealUnreadable},  {"inf\n", false, kErrorRealUnreadable},
        {"nan\n", false, kErrorRealUnreadable},   {tooLong.c_str(), true, kErrorLineTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RunError e = errorOf(
            [&](AnswerReader& r) {
                int16_t n = 0;
                float x = 0;
                if (c.integer)
                    r.readList({n}, "Number of wires ?");
                else
                    r.readList({x}, "Frequency (MHz):");
            },
            c.text);
        EXPECT_EQ(e.kind, RunError::Kind::DataFormat);
        EXPECT_EQ(e.errorNumber, c.number);
        EXPECT_EQ(e.line, 1);
    }
}

TEST(ListDirectedInput, AcceptsTheIntegerLimitsAndLinesOf132Characters) {
    // The last line is 131 blanks and a 7, exactly 132 characters, so the value stands in the last
    // column allowed.
    Answers a("-32768\n32767\n" + std::string(131, ' ') + "7\n");
    int16_t n = 0;
    a.reader().readList({n}, "n");
    EXPECT_EQ(n, -32768);
    a.reader().readList({n}, "n");
    EXPECT_EQ(n, 32767);
    a.reader().readList({n}, "n");
    EXPECT_EQ(n, 7);
}

// A line is never kept beyond what the longest legal answer needs: 132
// characters and a CR before the LF are taken, and the 133rd character ends
// the run with the line-too-long error, which names its cause; so do CR-only
// line ends and a byte-order mark before the first answer.
TEST(ListDirectedInput, NamesTheCauseOfLinesThatCannotBeAnswers) {
    struct Case {
        const char* name;
        std::string text;
        int errorNumber;  // 0: read without error
        const char* cause;
    };
    // Without an LF the CR-only texts are one line each. "7\r8\r9\r" has 6 characters and fails as
    // an integer; the long one has 70 + 1 + 70 + 1 = 142 and fails by its length, yet its cause
    // still names the CR.
    const Case cases[] = {
        {"132 characters and CR LF", std::string(131, ' ') + "7\r\n", 0, ""},
        {"133 characters", std::string(132, ' ') + "7\n", kErrorLineTooLong,
         "The line is longer than 132 characters."},
        {"133 characters at the end of the input", std::string(133, '7'), kErrorLineTooLong,
         "The line is longer than 132 characters."},
        {"an endless line", std::string(100000, '7'), kErrorLineTooLong,
         "The line is longer than 132 characters."},
        {"CR-only line ends", "7\r8\r9\r", kErrorIntegerUnreadable,
         "The line holds a carriage return (CR) that ends no line"},
        {"CR-only line ends, a long file",
         std::string(70, '7') + "\r" + std::string(70, '8') + "\r", kErrorLineTooLong,
         "The line holds a carriage return (CR) that ends no line"},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "7\n",
         kErrorIntegerUnreadable,
         "The answers begin with a UTF-8 byte-order mark (bytes EF BB BF)"},
        {"letters", "seven\n", kErrorIntegerUnreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers a(c.text);
        int16_t n = 0;
        try {
            a.reader().readList({n}, "n");
            // Reached only when the read did not throw, so a row that expects an error fails here.
            EXPECT_EQ(c.errorNumber, 0);
            EXPECT_EQ(n, 7);
        } catch (const RunError& e) {
            EXPECT_EQ(e.kind, RunError::Kind::DataFormat);
            EXPECT_EQ(e.errorNumber, c.errorNumber);
            EXPECT_EQ(e.line, 1);
            // rfind from position 0 matches only at the start, so the table needs just the opening
            // words of a cause.
            EXPECT_EQ(e.cause.rfind(c.cause, 0), 0u) << e.cause;
            // An empty prefix matches any text, so a row without a cause needs this exact
            // comparison.
            if (c.cause[0] == '\0') {
                EXPECT_EQ(e.cause, "");
            }
        }
    }
}

// Answers that arrive one character at a time, as typed at a terminal: none
// is at hand before the reader asks for it.
class TypedSlowly : public std::streambuf {
public:
    explicit TypedSlowly(std::string text) : text_(std::move(text)) {}

protected:
    // Opens a get area of one character at a time. Once that character is taken the area is empty
    // again, and the next read has to come back here, as it would at a terminal. At the end
    // nothing changes, so repeated calls keep returning eof.
    int_type underflow() override {
        if (next_ == text_.size()) return traits_type::eof();
        // The area points into text_ itself, so text_ must not change while the stream is in use.
        setg(&text_[next_], &text_[next_], &text_[next_] + 1);
        ++next_;
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    size_t next_ = 0;
};

// The reader writes out the report's kept records before it waits for a
// line, and not while answers are at hand.
TEST(ListDirectedInput, WritesTheKeptReportBeforeItWaits) {
    // mkstemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/zantrix-answers-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    Report report(fd, path);
    TypedSlowly typed("1\n2\n");
    std::istream in(&typed);
    std::ostringstream out;
    Console console(out, false);
    AnswerReader reader(in, console, &report);
    // Opens the file anew at each call and so sees only what has been written out, not the records
    // the report still keeps.
    const auto file = [&] {
        std::ifstream f(path, std::ios::binary);
        std::stringstream seen;
        seen << f.rdbuf();
        return seen.str();
    };
    int16_t n = 0;
    // The record is only kept at first. The request below finds no character at hand, which makes
    // the reader write the report out before it waits.
    report.record(" first");
    reader.readList({n}, "n");
    EXPECT_EQ(file(), " first\r\n");
    report.record(" second");
    reader.readList({n}, "n");
    EXPECT_EQ(file(), " first\r\n second\r\n");

    // From a buffered script nothing waits: the records stay kept.
    std::istringstream script("3\n");
    // A second reader on the same report. The whole script lies in the string stream's buffer, so
    // its line is at hand and " third" is not written out by the read.
    AnswerReader fromScript(script, console, &report);
    report.record(" third");
    fromScript.readList({n}, "n");
    EXPECT_EQ(file(), " first\r\n second\r\n");
    // The explicit flush shows that the third record had been kept back and not lost.
    report.flush();
    EXPECT_EQ(file(), " first\r\n second\r\n third\r\n");
    close(fd);
    std::remove(path);
}

TEST(ListDirectedInput, EndOfInputEndsTheRunWithItsOwnKind) {
    RunError e = errorOf(
        [](AnswerReader& r) {
            // The only line fills x; the input ends while y is still wanted.
            float x = 0, y = 0;
            r.readList({x, y}, "Polar & Azimuth Angles");
        },
        "1\n");
    EXPECT_EQ(e.kind, RunError::Kind::EndOfInput);
    // The error carries the text of the request that could not be answered.
    EXPECT_EQ(e.request, "Polar & Azimuth Angles");
}

// The heading counts only where it opens a line, and the rest of its own line is dropped. Of the
// lines below it, empty ones are left out and the others lose the blanks, tabs and CR at their
// ends.
TEST(AnswerFileDescription, IsTheTextUnderItsHeadingAfterTheLastAnswer) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"1\nN\n", {}},
        {"1\nN\n\nAbout this structure (not read by the program):\n  Yagi, 3 elements \n\n"
         "\tfor 144 MHz\n",
         {"Yagi, 3 elements", "for 144 MHz"}},
        {"N\r\nAbout this structure:\r\n  a CR LF file\r\n", {"a CR LF file"}},
        {"N   About this structure\n  not a heading: it does not open its line\n", {}},
        {"About this structure", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(structureDescription(c.text), c.lines) << c.text;
}

TEST(RadiusInput, ReadsTheFirstEightCharactersWithImpliedDecimals) {
    struct Case {
        const char* line;
        float value;
    };
    // Without a decimal point the last five digits are the fraction, even before an exponent: "5"
    // is 5/100000 = 0.00005, and "5E-1" a tenth of that. "1 " reads as 10, hence 0.0001, and a tab
    // counts as a blank, so "1\t2" reads as 102, hence 0.00102.
    const Case cases[] = {
        {"0.5", 0.5f},
        {"5", 0.00005f},
        {"0.5E-1", 0.05f},
        {"5E-1", 0.000005f},
        {"0.001", 0.001f},
        {"0.005", 0.005f},
        {"1", 0.00001f},
        {"12345", 0.12345f},
        {"123456789", 123.45678f},  // only 12345678 is read
        {"1 ", 0.0001f},            // a typed blank is the digit 0
        {"   1", 0.00001f},         // leading blanks have no effect
        {"1\t2", 0.00102f},
        {"2,5", 0.00002f},  // a comma ends the field
        {"", 0.0f},
        {"        ", 0.0f},
        {"-0.25", -0.25f},
        {"1+2", 0.001f},  // a sign after the digits starts the exponent
        {"1.5d2", 150.0f},
        {".5", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // No row expects -1, so a value that parseF85 left unset would show, also in the empty and
        // blank rows that expect 0.
        float v = -1.0f;
        int err = 0;
        ASSERT_TRUE(parseF85(c.line, v, err));
        EXPECT_EQ(v, c.value);
    }
}

TEST(RadiusInput, RefusesLettersWithTheRealErrorNumber) {
    // Each fault lies within the eight characters that are read: a letter, an exponent without
    // digits, a second point.
    for (const char* line : {"abc", "0.0x1", "1E", "1.2.3"}) {
        SCOPED_TRACE(line);
        RunError e =
            errorOf([](AnswerReader& r) { r.readF85("Radius :"); }, std::string(line) + "\n");
        EXPECT_EQ(e.errorNumber, kErrorRealUnreadable);
    }
}

TEST(OneCharacterInput, TakesTheFirstCharacterOrABlank) {
    // The rest of a line is dropped, so "Yes" answers one request only. Case is kept, and a
    // leading blank is itself the answer: " N" gives ' ', not 'N'.
    Answers a("Yes\n\ny\n N\n");
    EXPECT_EQ(a.reader().readA1("q"), 'Y');
    EXPECT_EQ(a.reader().readA1("q"), ' ');
    EXPECT_EQ(a.reader().readA1("q"), 'y');
    EXPECT_EQ(a.reader().readA1("q"), ' ');
}

TEST(OneCharacterInput, AcceptsALineEndedByCarriageReturnLineFeed) {
    // The second line holds nothing but its CR, which must come back as a blank and not as the
    // character read.
    Answers a("N\r\n\r\n");
    EXPECT_EQ(a.reader().readA1("q"), 'N');
    EXPECT_EQ(a.reader().readA1("q"), ' ');
}

// ---------------------------------------------------------------- given answers

// Answers handed over as values: one per request, each value bit for bit in
// its variable, whatever its decimal form would need.
TEST(GivenAnswers, ReachTheVariablesBitForBit) {
    const float odd = 0.00123456789f;
    // Each inner list answers one request, so the first holds three values for the one readList
    // below.
    const std::vector<GivenAnswer> given = {
        {GivenValue::of(int16_t{-32768}), GivenValue::of(-0.0f), GivenValue::of(odd)},
        {GivenValue::of(odd)},
        {GivenValue::of('y')},
    };
    std::ostringstream out;
    Console console(out, false);
    AnswerReader reader(given, console);
    int16_t n = 0;
    float a = 1.0f, b = 0.0f;
    reader.readList({n, a, b}, "q");
    EXPECT_EQ(n, -32768);
    // Compared by bits because -0.0f == 0.0f holds, and a lost sign would go unnoticed.
    EXPECT_EQ(floatBits(a), floatBits(-0.0f));
    EXPECT_EQ(floatBits(b), floatBits(odd));
    EXPECT_EQ(floatBits(reader.readF85("radius")), floatBits(odd));
    EXPECT_EQ(reader.readA1("yes?"), 'y');
    // Each given answer counts as one line, however many values it holds: three requests, three
    // lines.
    EXPECT_EQ(reader.linesRead(), 3);
    EXPECT_EQ(out.str(), "");
}

// A given answer that does not match its request fails as an unreadable
// typed one; the end of the list is the end of the input.
TEST(GivenAnswers, MismatchesAndTheEndFailAsTypedAnswersDo) {
    struct Case {
        const char* name;
        GivenAnswer answer;
        std::function<void(AnswerReader&)> read;
        RunError::Kind kind;
        int errorNumber;
    };
    // The lambdas in the table write to these two by reference, so they must be declared before it
    // and live as long. Their values are never checked.
    int16_t i = 0;
    float x = 0.0f;
    // A missing value is reported with the integer number even where a real was wanted, and a real
    // given for a character with the real number.
    const Case cases[] = {
        {"a real for an integer",
         {GivenValue::of(1.0f)},
         [&](AnswerReader& r) { r.readList({i}, "q"); },
         RunError::Kind::DataFormat,
         kErrorIntegerUnreadable},
        {"an integer for a real",
         {GivenValue::of(int16_t{1})},
         [&](AnswerReader& r) { r.readList({x}, "q"); },
         RunError::Kind::DataFormat,
         kErrorRealUnreadable},
        {"too few values",
         {GivenValue::of(1.0f)},
         [&](AnswerReader& r) {
             r.readList({x, x}, "q");
         },
         RunError::Kind::DataFormat,
         kErrorIntegerUnreadable},
        {"a character for the radius",
         {GivenValue::of('a')},
         [&](AnswerReader& r) { r.readF85("q"); },
         RunError::Kind::DataFormat,
         kErrorRealUnreadable},
        {"a real for a character",
         {GivenValue::of(1.0f)},
         [&](AnswerReader& r) { r.readA1("q"); },
         RunError::Kind::DataFormat,
         kErrorRealUnreadable},
        {"the end of the answers",
         {GivenValue::of('N')},
         [&](AnswerReader& r) {
             // Uses up the only answer, so that the second request meets the end of the list.
             r.readA1("first");
             r.readA1("q");
         },
         RunError::Kind::EndOfInput,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GivenAnswer> given = {c.answer};
        std::ostringstream out;
        Console console(out, false);
        AnswerReader reader(given, console);
        try {
            c.read(reader);
            ADD_FAILURE() << "no error";
        } catch (const RunError& e) {
            EXPECT_EQ(e.kind, c.kind);
            EXPECT_EQ(e.errorNumber, c.errorNumber);
            // In the last row this shows that the error names the request that failed, not
            // "first", which was answered.
            EXPECT_EQ(e.request, "q");
        }
    }
}

}  // namespace
}  // namespace zantrix
