#pragma once
// The records of a report, read one at a time with bounded memory. A report
// is text: records of printable characters ending in CR LF (or LF). The
// stream stops at the first sign that the input is something else, and says
// why: a record longer than any the program writes (an endless line stops
// there instead of filling memory), a byte that is not text (a binary file,
// /dev/zero), or a last record without its line end (a report cut short).

#include <istream>
#include <string>

namespace zantrix::report {

// The longest record accepted. The program's records are far shorter (the
// widest in the example reports has 93 characters); the margin leaves room
// for warnings and hand-edited reports.
constexpr size_t maxRecordLength = 4096;

class RecordStream {
public:
    explicit RecordStream(std::istream& in) : in_(in) {}

    // Reads the next record, without its line end, into record. Returns
    // false at the end of the report or at a fault; fault() then tells
    // which. Never holds more than maxRecordLength characters.
    bool next(std::string& record);

    // Line number of the record last read, from 1.
    long line() const { return line_; }

    // Empty at a clean end; otherwise what is wrong and where.
    const std::string& fault() const { return fault_; }

private:
    std::istream& in_;
    long line_ = 0;
    std::string fault_;
};

// True for a record the program adds for a doubt about the input or the
// results: " Warning: ..." on one line. Such records may stand anywhere,
// inside sections too; readers skip them.
bool isWarningRecord(const std::string& record);

}  // namespace zantrix::report
