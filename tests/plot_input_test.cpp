// Tests of zantrix-plot against reports it cannot trust: bytes that are not
// text, reports cut short, endless lines, warnings anywhere, and the memory
// a long report costs.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "report/record_stream.h"
#include "report/report_reader.h"
#include "report/svg_text.h"
#include "tests/plot_test_support.h"
#include "tests/report_fixture.h"

namespace zantrix::plot {

using namespace zantrix::report;
namespace {

using namespace fixture;
using namespace testing;

// A report with every kind of table: geometry, source data, a load, a
// current table and two far-field sections.
ReportBuilder fullReport() {
    // The expectations in the tests below follow this content: one current table of three rows,
    // one load on pulse 3, two pattern sections. A change here moves the line numbers, picture
    // names and counts they check.
    ReportBuilder b;
    b.wires({{4, 0, 0, -.25, 0, 0, 0, .25, 0}});
    b.geometryTable({{0, 0, -.125, 0, 1}, {0, 0, 0, 1, 1}, {0, 0, .125, 1, 0}});
    b.control(299.8, 1).antenna({{2, 73.1234, 42.5678}}, {{3, 50, -5}});
    b.currents({{1, .004, -.001}, {2, .009, -.003}, {3, .004, -.001}});
    b.pattern(true, grid(0, 15, 13, 0, 0, 1, dipoleDirection)).endTime();
    b.pattern(true, grid(90, 0, 1, 0, 30, 12, dipoleDirection)).endTime();
    return b;
}

// Splits on CRLF and drops what follows the last one, so "a\r\nb" gives just "a". A text that ends
// in CRLF comes back unchanged through joined().
std::vector<std::string> recordsOf(const std::string& text) {
    std::vector<std::string> records;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        records.push_back(text.substr(at, end - at));
    return records;
}

// Ends each record with CRLF, the last one too, so the result never stops inside a record.
std::string joined(const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r + "\r\n";
    return all;
}

// The line of the first record that starts with lead, from 1.
size_t lineOf(const std::vector<std::string>& records, const std::string& lead) {
    // Compares the start of each record; one shorter than lead cannot match. The index plus one is
    // the line number the plotter prints in its messages.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].compare(0, lead.size(), lead) == 0) return i + 1;
    // ADD_FAILURE marks the test failed but does not return, so the function still gives 0, which
    // is no line's number.
    ADD_FAILURE() << "no record " << lead;
    return 0;
}

// Every picture the tool left must be well-formed.
void expectWellFormedPictures(const PlotRun& run, const std::string& name) {
    // With no pictures this passes without checking anything, so the caller compares the list of
    // files as well.
    for (const std::string& file : run.svgFiles()) {
        std::vector<XmlElement> elements;
        std::string error;
        EXPECT_TRUE(parseXml(readFile(run.dir() / file), elements, error))
            << name << ": " << file << ": " << error;
    }
}

TEST(PlotHostileReport, EachFaultGivesAClearErrorAndNeverAMalformedPicture) {
    const std::string good = fullReport().text();
    const std::vector<std::string> records = recordsOf(good);
    const size_t impedance = lineOf(records, "          Impedance = ");
    // The title stands in both sections. The && counts a record only when it holds the title, and
    // the second hit gives its line, from 1.
    const size_t secondTitle = [&] {
        size_t seen = 0;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].find("*** Antenna Pattern Data ***") != std::string::npos && ++seen == 2)
                return i + 1;
        // The type is spelled out because both returns of the lambda must deduce the same one, and
        // i + 1 is a size_t.
        return size_t{0};
    }();
    ASSERT_GT(secondTitle, 0u);

    // Replaces one record, counted from 1, in a fresh copy. The number of records stays the same,
    // so a fault is reported at the line that was altered.
    auto withRecord = [&](size_t line, const std::string& r) {
        std::vector<std::string> copy = records;
        copy[line - 1] = r;
        return joined(copy);
    };
    std::string bell = records[impedance - 1];
    // Index 30 counts from 0 and the messages count columns from 1, hence the column 31 expected
    // below.
    bell[30] = '\a';
    std::string loneCr = records[impedance - 1];
    loneCr[30] = '\r';
    // Cut after the fourth row of the second section, on a record end.
    const std::string cutInSection =
        joined(std::vector<std::string>(records.begin(), records.begin() + secondTitle + 6));
    // Five bytes are the final CRLF and three characters of the last record. The cut record is
    // therefore number records.size(), and pattern-2.svg is still expected because its table was
    // complete before it.
    const std::string cutInRecord = good.substr(0, good.size() - 5);

    struct Case {
        const char* name;
        std::string report;
        int status;
        // Searched for as a part of the error output. The endless line case gives no line number,
        // since the line in which byte 200 of the good report falls depends on the fixture.
        std::string message;
        std::vector<std::string> pictures;  // written before the fault
    } cases[] = {
        {"control byte in the impedance line",
         withRecord(impedance, bell),
         1,
         "line " + std::to_string(impedance) + ", column 31: byte 0x07 is not text",
         {}},
        {"carriage return inside a record",
         withRecord(impedance, loneCr),
         1,
         "line " + std::to_string(impedance) + ", column 31: a carriage return inside a record",
         {}},
        {"binary file",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         1,
         "line 2, column 1: byte 0x1A is not text",
         {}},
        {"cut inside the second section",
         cutInSection,
         1,
         "section 2 (title at line " + std::to_string(secondTitle) + ") not plotted: line " +
             std::to_string(secondTitle + 6) +
             ": the report ends inside the table: it was cut short",
         {"currents-1.svg", "pattern-1.svg", "structure-1.svg"}},
        {"cut inside the last record",
         cutInRecord,
         1,
         "line " + std::to_string(records.size()) +
             ": the report ends inside this record (no line end): it was cut short",
         {"currents-1.svg", "pattern-1.svg", "pattern-2.svg", "structure-1.svg"}},
        {"endless line",
         good.substr(0, 200) + std::string(100000, '7') + "\r\n" + good,
         1,
         " is longer than 4096 characters: this is not a report",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotRun run;
        run.writeReport(c.report);
        // EXPECT rather than ASSERT, so one wrong status does not hide the message, the list of
        // pictures or the remaining cases.
        EXPECT_EQ(run.run(), c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The whole list is compared, in order, so a picture too many fails as surely as one
        // missing.
        EXPECT_EQ(run.svgFiles(), c.pictures);
        expectWellFormedPictures(run, c.name);
    }
}

TEST(PlotHostileReport, TheEndlessZeroDeviceIsRefusedAtItsFirstByte) {
    PlotRun run;
    // The device never ends, so this returns just because reading stops at the bad byte; a reader
    // that looked for a line end first would find none.
    EXPECT_EQ(run.run("/dev/zero"), 1);
    EXPECT_NE(run.err.find("/dev/zero: line 1, column 1: byte 0x00 is not text"), std::string::npos)
        << run.err;
    EXPECT_TRUE(run.svgFiles().empty());
    EXPECT_EQ(run.run("/tmp"), 1);
    EXPECT_NE(run.err.find("cannot read the report /tmp: it is a folder"), std::string::npos)
        << run.err;
}

TEST(PlotHostileReport, TextXmlCannotHoldIsReplacedNotCopied) {
    // Each rejected byte yields one of these, not each rejected sequence: ED A0 80 becomes three.
    // DEL is replaced too, although XML 1.0 admits it.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
        {std::string("x\0y", 3), "x" + fffd + "y"},
        {"bell\a esc\x1b del\x7f", "bell" + fffd + " esc" + fffd + " del" + fffd},
        {"\xff\xfe", fffd + fffd},             // not UTF-8 at all
        {"\xc3", fffd},                        // cut short
        {"\xc0\xaf", fffd + fffd},             // overlong '/'
        {"\xed\xa0\x80", fffd + fffd + fffd},  // a surrogate
        {"\xef\xbf\xbe", fffd + fffd + fffd},  // U+FFFE
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1",
         "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1"},
        {"tab\tkept", "tab\tkept"},
    };
    for (const Case& c : cases) EXPECT_EQ(xmlEscaped(c.in), c.out) << c.in;

    // Bytes of a report's context that are not UTF-8 reach the picture as
    // U+FFFD, and the picture stays well-formed with status 0.
    std::vector<std::string> records = recordsOf(fullReport().text());
    const size_t impedance = lineOf(records, "          Impedance = ");
    // Two bytes replace two, so the columns after them do not move. Index 25 is three past the
    // 22-character lead, inside the impedance field, and the two bytes should show as two
    // replacement characters.
    records[impedance - 1].replace(25, 2, "\xff\xfe");
    PlotRun run;
    run.writeReport(joined(records), "caf\xe9.out");
    // The argument is shell text, hence the inner quotes. ASSERT, because the picture loaded next
    // exists only after a successful run.
    ASSERT_EQ(run.run("'caf\xe9.out'"), 0) << run.err;
    const Picture pic = loadPicture(run.dir() / "pattern-1.svg");
    EXPECT_TRUE(pic.hasText("caf" + fffd + ".out")) << "the file name, not UTF-8 either";
    EXPECT_TRUE(pic.hasText(fffd + fffd)) << "the impedance field";
}

TEST(PlotReport, WarningsAreSkippedWhereverTheyStand) {
    const std::string clean = fullReport().text();
    std::vector<std::string> noisy;
    // Puts a warning after each record, so one falls between headings, between table rows and
    // after the last line.
    for (const std::string& r : recordsOf(clean)) {
        noisy.push_back(r);
        noisy.push_back(" Warning: the segment is shorter than its radius allows");
    }
    std::istringstream a(clean), b(joined(noisy));
    const ReportContents plain = readWholeReport(a), warned = readWholeReport(b);
    ASSERT_TRUE(warned.ok) << warned.error;
    // Both sizes are asserted before the loop indexes the two sections, and the row counts before
    // it indexes the rows.
    ASSERT_EQ(plain.patterns.size(), 2u);
    ASSERT_EQ(warned.patterns.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
        EXPECT_TRUE(warned.patterns[s].ok) << warned.patterns[s].error;
        ASSERT_EQ(warned.patterns[s].rows.size(), plain.patterns[s].rows.size());
        for (size_t i = 0; i < plain.patterns[s].rows.size(); ++i) {
            // Exact equality is right here: the same digits are parsed in both reports, so the
            // warnings must not change a value at all.
            EXPECT_EQ(warned.patterns[s].rows[i].zenith, plain.patterns[s].rows[i].zenith);
            EXPECT_EQ(warned.patterns[s].rows[i].azimuth, plain.patterns[s].rows[i].azimuth);
            EXPECT_EQ(warned.patterns[s].rows[i].vLevel, plain.patterns[s].rows[i].vLevel);
        }
    }
    ASSERT_EQ(warned.currents.size(), 1u);
    const CurrentTable& t = warned.currents[0];
    EXPECT_TRUE(t.ok) << t.error;
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(t.rows[1].real, .009);
    // Checked with ASSERT because the lines after it dereference the geometry.
    ASSERT_TRUE(t.context.geometry);
    EXPECT_TRUE(t.context.geometry->ok) << t.context.geometry->error;
    EXPECT_EQ(t.context.geometry->pulses.size(), 3u);
    ASSERT_EQ(t.context.geometry->wires.size(), 1u);
    // A quarter is exact in binary, so no tolerance is needed.
    EXPECT_EQ(t.context.geometry->wires[0].endTwo.value()[2], .25);
    ASSERT_EQ(t.context.sources.size(), 1u);
    // Impedance and reactance are compared as text, with the four decimals the report prints,
    // whereas power is compared with the value read from the clean report.
    EXPECT_EQ(t.context.sources[0].impedanceReal, "73.1234");
    EXPECT_EQ(t.context.sources[0].power, plain.currents[0].context.sources[0].power);
    ASSERT_EQ(t.context.loads.size(), 1u);
    EXPECT_EQ(t.context.loads[0].pulse, 3);
    EXPECT_EQ(t.context.loads[0].reactance, "-5.0000");
}

// The largest resident set of the commands run by one shell, measured in a
// child process of its own so that no other test's children count.
long peakKilobytesOf(const std::string& command) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // If fork fails, the code below closes the write end, reads nothing and returns -1, as for a
    // failed pipe.
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const int status = std::system(command.c_str());
        rusage usage{};
        // Covers the descendants that have been waited for, which std::system has done. The figure
        // is that of the largest single process, not a sum, and Linux gives it in kilobytes.
        getrusage(RUSAGE_CHILDREN, &usage);
        // -2 means that the command failed, -1 that the measurement itself did; callers need just
        // test for a positive number.
        const long peak = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -2;
        if (write(fds[1], &peak, sizeof peak) != sizeof peak) _exit(1);
        // _exit skips the exit handlers and stdio buffers copied from the test program, which
        // would otherwise run or be written twice.
        _exit(0);
    }
    // Without this the parent would hold a write end itself, and the read would block forever if
    // the child died before writing.
    close(fds[1]);
    long peak = -1;
    if (read(fds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
    close(fds[0]);
    // Reaps the child so that no zombie is left behind.
    waitpid(child, nullptr, 0);
    return peak;
}

TEST(PlotHostileReport, AReportOfEightyMegabytesIsReadInBoundedMemory) {
    // Two million warning records of 42 bytes (84 MB) before the last
    // section, piped in: a reader that kept the report would hold it
    // twice over or more.
    PlotRun run;
    const std::vector<std::string> records = recordsOf(fullReport().text());
    // Despite its name, this is the point 20 records before the end, where the flood of warnings
    // is put in.
    const size_t half = records.size() - 20;
    run.writeReport(joined({records.begin(), records.begin() + static_cast<long>(half)}),
                    "head.txt");
    run.writeReport(joined({records.begin() + static_cast<long>(half), records.end()}), "tail.txt");
    // GNU time, where there is one, measures the plotter alone: a shell
    // started from this process carries this process's own pages in its
    // largest resident set, and those grow with the test program.
    const bool timed = access("/usr/bin/time", X_OK) == 0;
    // sed adds the carriage return that ends each record. The pipeline's status is that of its
    // last command, so the plotter decides it, and yes being stopped once head has enough lines
    // does not count as a failure.
    const std::string command =
        "cd '" + run.dir().string() +
        "' && { cat head.txt; yes ' Warning: the far field is repeated.   ' "
        "| sed 's/$/\\r/' | head -n 2000000; cat tail.txt; } | " +
        std::string(timed ? "/usr/bin/time -f %M -o peak.txt " : "") +
        "'" ZANTRIX_PLOT_BINARY "' /dev/stdin >out.txt 2>err.txt";
    long peak = peakKilobytesOf(command);
    // The first figure shows that the command succeeded; the one from GNU time then replaces it.
    // The leading "0" lets std::stol accept an empty file as 0, which the next line rejects, and
    // leaves "23456" as 23456.
    if (timed && peak > 0) peak = std::stol("0" + readFile(run.dir() / "peak.txt"));
    ASSERT_GT(peak, 0) << readFile(run.dir() / "err.txt");
    // The limit is 49152 kilobytes, well below the size of the input, so a reader that stored the
    // report could not meet it.
    EXPECT_LT(peak, 48 * 1024) << "kilobytes";
    // pattern-2.svg shows that the section after the warnings was still read and plotted.
    EXPECT_EQ(run.svgFiles(), (std::vector<std::string>{"currents-1.svg", "pattern-1.svg",
                                                        "pattern-2.svg", "structure-1.svg"}));
    // Stored in the test's result output, also when the limit above was missed, as EXPECT_LT does
    // not end the test.
    RecordProperty("peak_kilobytes", std::to_string(peak));
}

}  // namespace
}  // namespace zantrix::plot
