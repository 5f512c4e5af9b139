/*
 * Splits the input into records and stops for good at the first byte or length that a text report
 * cannot have. next() works on the stream buffer directly and builds the record byte by byte, so
 * the length limit applies before memory grows. Once fault_ is set, further calls return false,
 * and line_ stays at the offending record.
 */
#include "report/record_stream.h"

#include <cstdio>

namespace zantrix::report {

namespace {

std::string byteName(unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace

bool RecordStream::next(std::string& record) {
    if (!fault_.empty()) return false;
    record.clear();
    std::streambuf* buf = in_.rdbuf();
    const long number = line_ + 1;
    // Tells the end of input at a record boundary, which is no fault, from an end inside a record.
    bool any = false;
    for (;;) {
        const int got = buf->sbumpc();
        if (got == std::char_traits<char>::eof()) {
            if (!any) return false;
            line_ = number;
            fault_ = "line " + std::to_string(number) +
                     ": the report ends inside this record (no line end): it was cut short";
            return false;
        }
        any = true;
        const unsigned char c = static_cast<unsigned char>(got);
        if (c == '\n') break;
        if (c == '\r') {
            // CR belongs to the line end only when LF follows.
            if (buf->sgetc() == '\n') continue;
            line_ = number;
            fault_ = "line " + std::to_string(number) + ", column " +
                     std::to_string(record.size() + 1) +
                     ": a carriage return inside a record: this is not a report";
            return false;
        }
        // Bytes from 0x80 up are let through, as are tabs.
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            line_ = number;
            fault_ = "line " + std::to_string(number) + ", column " +
                     std::to_string(record.size() + 1) + ": byte " + byteName(c) +
                     " is not text: this is not a report";
            return false;
        }
        // Tested before the append: 4096 characters are accepted and the next one is the fault.
        if (record.size() == maxRecordLength) {
            line_ = number;
            fault_ = "line " + std::to_string(number) + " is longer than " +
                     std::to_string(maxRecordLength) + " characters: this is not a report";
            return false;
        }
        record.push_back(static_cast<char>(c));
    }
    line_ = number;
    return true;
}

bool isWarningRecord(const std::string& record) { return record.compare(0, 9, " Warning:") == 0; }

}  // namespace zantrix::report
