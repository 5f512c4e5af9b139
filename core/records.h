#pragma once
// Records: every line of the console and of the report file OUTPUT.
//
// A record is the text of one output request. Formatted records are built
// with Fmt, field by field, from the edit descriptors 'text', nX, A, Aw, Iw and
// Fw.d; a "/" in a format is the end of one record and the start of the next,
// so a format with slashes is written as several records. List-directed
// records are built with ListWrite, which starts every record with one blank
// and keeps records within 80 characters.
//
// Console shows records with the first character taken as carriage control;
// Report writes them to OUTPUT, each ended by CR LF. Numbers are formatted by
// this module alone, independent of the locale.

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace zantrix {

// Fw.d of a single-precision value: the exact decimal expansion, rounded half
// up on its decimal digits to d + e significant digits but to no more than 7
// (positions after the 7th printed as 0), no leading zero before the point
// (a single 0 only when d is 0 and no integer digit is printed), no sign on a
// value that rounds to zero, right-aligned in w columns; w asterisks when the
// characters do not fit. Infinities and NaNs, which the program never forms,
// also give w asterisks. Where the scaled value fits in 64 bits this is done
// with integer arithmetic; elsewhere by formatFExpanded.
std::string formatF(float value, int w, int d);

// The same field built literally from the exact decimal expansion of the
// value, digit string by digit string: the rule above as it is stated, slow,
// and the reference that formatF is checked against.
std::string formatFExpanded(float value, int w, int d);

// Fw.d of a double-precision value by the same rule, from its own exact
// decimal expansion: the reports of the precise arithmetic. By integer
// arithmetic where the scaled value fits in 64 bits, as for a float;
// elsewhere decided from seventeen correctly rounded digits where they
// settle the rounding, and by formatFExpanded where they do not.
std::string formatF(double value, int w, int d);
std::string formatFExpanded(double value, int w, int d);

// Iw: the integer right-aligned in w columns, a minus sign when negative; w
// asterisks when it does not fit, or, while wide integer fields are on, the
// integer in as many columns as it needs.
std::string formatI(long value, int w);

// Wide integer fields on the calling thread while an object of this class
// lives: the reports of the precise arithmetic, whose counts and pulse
// numbers are not bounded by the written capacities, print an integer that
// its field cannot hold in as many columns as it needs instead of
// asterisks. Fields that hold their value are unchanged.
class WideIntegerFields {
public:
    explicit WideIntegerFields(bool on);
    ~WideIntegerFields();
    WideIntegerFields(const WideIntegerFields&) = delete;
    WideIntegerFields& operator=(const WideIntegerFields&) = delete;

private:
    bool before_;
};

// A real for the text of a message: at most 6 significant digits (rounded
// half up on the exact decimal expansion), no trailing zeros, in fixed
// notation from 0.001 to below 10^7 ("0.05", "-39.7", "1250") and with an
// exponent outside it ("1.5E-05", "3E+38"); "0" for zero.
std::string formatShort(float value);

// A real with a fixed number of decimals ("14.2500"), "-" only before a
// digit that is not zero, "nan", "inf" or "-inf" for a value without digits;
// independent of the locale. For messages and tables outside the report's
// fixed fields.
std::string formatFixed(double value, int decimals);

// An impedance as a user reads it, two decimals and the sign of the
// reactance before the j: "37.43 - j34.60", "50.00 + j0.00".
std::string formatImpedance(double resistance, double reactance);

// formatF and formatI appended to a record under construction, without a
// string of their own.
void appendF(std::string& out, float value, int w, int d);
void appendF(std::string& out, double value, int w, int d);
void appendI(std::string& out, long value, int w);

// A formatted record built descriptor by descriptor.
class Fmt {
public:
    Fmt() = default;
    explicit Fmt(std::string_view text) : text_(text) {}

    Fmt& t(std::string_view text) {  // 'text', A and Aw
        text_.append(text);
        return *this;
    }
    Fmt& x(int n) {  // nX
        text_.append(static_cast<size_t>(n), ' ');
        return *this;
    }
    Fmt& f(float value, int w, int d) {  // Fw.d
        appendF(text_, value, w, d);
        return *this;
    }
    Fmt& f(double value, int w, int d) {  // Fw.d of a double
        appendF(text_, value, w, d);
        return *this;
    }
    Fmt& i(long value, int w) {  // Iw
        appendI(text_, value, w);
        return *this;
    }
    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }  // NOLINT: a record is its text

private:
    std::string text_;
};

// A list-directed write: each record begins with one blank; texts are copied
// as they are; a 16-bit integer is one blank and the value right-aligned in 12
// columns. A record holds at most 80 characters: an integer that does not fit
// in what is left starts a new record, and a text longer than what is left is
// continued in a new record, which again begins with one blank. A write
// without values is a record of one blank.
class ListWrite {
public:
    static constexpr size_t kRecordLength = 80;

    ListWrite& text(std::string_view value);
    ListWrite& integer(int16_t value);
    std::vector<std::string> records() const;

private:
    std::vector<std::string> done_;
    std::string current_ = " ";
};

// The record of a list-directed write of one blank character: two blanks.
inline const std::string& listBlankRecord() {
    static const std::string rec = "  ";
    return rec;
}

// A write to the report file that the system refused: the file's name and
// the system's error number (0 when a stream refused it without one).
struct ReportWriteError {
    std::string path;
    int systemError;
};

// The console can no longer be written: its stream failed, as a console pipe
// does once its reader has gone (EPIPE).
struct ConsoleLost {};

// The interactive console. The first character of every record is carriage
// control and is not shown: "0" leaves one empty line first, "1" starts a new
// page (form feed), "+" returns to the start of the line, anything else starts
// a new line. The console knows whether the cursor stands at the start of a
// line: a record or prompt ends the current line first when it does not. A
// prompt ends no line, so a typed answer stays on its line. When the answers
// come from a terminal, the terminal's echo of the typed line end leaves the
// cursor at a line start; when they come from a file or pipe, nothing is
// echoed and the next record ends the prompt's line itself.
//
// A prompt is sent to the stream at once, for whoever answers it, unless
// promptsWait is set: when the answers come from a file that nobody types
// into, the prompts wait in the stream's buffer with the records, and the
// console is written a buffer at a time (a write a prompt was a fifth of
// a small run's time).
class Console {
public:
    Console(std::ostream& out, bool answersEchoLineEnd, bool promptsWait = false)
        : out_(out), answersEchoLineEnd_(answersEchoLineEnd), promptsWait_(promptsWait) {}

    void record(std::string_view rec);
    void records(const std::vector<std::string>& recs);
    void prompt(std::string_view rec);
    // A line written as it stands, without carriage control (the final
    // "Stop" line and the run-time error report), starting on a new line.
    void plainLine(std::string_view text);
    // Called by the answer reader once a typed line has been read.
    void answerTaken();
    // Sends what is shown to the console's stream; throws ConsoleLost when
    // the stream has failed. prompt flushes too, unless prompts wait.
    void flush();

private:
    void startLine(char control);
    std::ostream& out_;
    bool answersEchoLineEnd_;
    bool promptsWait_;
    bool atLineStart_ = true;
};

// The report file: every record is its characters followed by CR LF; an
// empty record is written as one blank.
//
// On a file descriptor, whole records are kept in a buffer of fixed size and
// written by flush, which the answer reader calls before it waits for an
// answer, and record calls when the buffer is full; the file therefore holds
// every record formed whenever the program waits. A write that fails throws
// ReportWriteError, after cutting a record the system took only in part off
// the file, so that OUTPUT never ends inside a record; the report then takes
// no more records. flushFromSignal writes the kept records with write(2)
// alone, for a signal handler: flush blocks SIGINT, SIGTERM and SIGHUP while
// it writes, so the handler never writes a record twice.
//
// On a stream (the tests' string streams), every record is written at once
// and a failed stream throws ReportWriteError too.
class Report {
public:
    explicit Report(std::ostream& out) : out_(&out) {}
    Report(int fd, std::string path);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    void record(std::string_view rec);
    void records(const std::vector<std::string>& recs);
    void flush();
    void flushFromSignal() noexcept;

    static constexpr size_t kBufferSize = size_t{1} << 16;

private:
    void writeOut(const char* data, size_t size);

    std::ostream* out_ = nullptr;
    int fd_ = -1;
    std::string path_;
    char* buffer_ = nullptr;
    std::atomic<size_t> kept_{0};  // bytes of whole records in buffer_
    size_t fileBytes_ = 0;         // bytes of whole records in the file
    bool failed_ = false;
};

// A record shown on the console and then written, identically, to OUTPUT.
void both(Console& console, Report& report, std::string_view rec);

}  // namespace zantrix
