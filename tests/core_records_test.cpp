// Formatted and list-directed records, and how the console and the report
// file show them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "core/numeric.h"
#include "core/records.h"

namespace zantrix {
namespace {

struct FCase {
    float value;
    int w;
    int d;
    const char* expected;
};

TEST(FixedPointField, FollowsTheRoundingAndLayoutRules) {
    const FCase cases[] = {
        // The worked examples for F6.4.
        {0.5f, 6, 4, " .5000"},
        {0.375f, 6, 4, " .3750"},
        {-0.025f, 6, 4, "-.0250"},
        {0.0f, 6, 4, " .0000"},
        {-0.00004f, 6, 4, " .0000"},  // rounds to zero: no sign
        {0.00006f, 6, 4, " .0001"},   // zero significant digits kept, rounded up
        {12.5f, 6, 4, "******"},
        // Seven significant digits at most; later positions print 0.
        {12.345678f, 11, 6, "  12.345680"},
        {1234.5678f, 11, 6, "1234.568000"},
        // Exact decimal ties round half up; no point is a single 0 only for d = 0.
        {0.5f, 5, 1, "   .5"},
        {0.5f, 5, 0, "   1."},
        {0.4f, 5, 0, "   0."},
        {2.5f, 4, 0, "  3."},
        {-0.5f, 5, 0, "  -1."},
        {0.125f, 5, 2, "  .13"},  // 0.125 is exact: the tie goes up
        {-0.125f, 5, 2, " -.13"},
        {0.15f, 5, 1, "   .2"},  // 0.15 is 0.15000000596...: up
        {0.35f, 5, 1, "   .3"},  // 0.35 is 0.34999999403...: down
        // Carry through nines into a new integer digit.
        {9.9999f, 6, 3, "10.000"},
        {0.99999f, 5, 3, "1.000"},
        {-0.0f, 6, 4, " .0000"},
        // The 8th significant digit decides the 7th.
        {1.2345675f, 10, 7, " 1.2345680"},  // 1.23456752300262451171875
        {1.2345674f, 10, 7, " 1.2345670"},  // 1.23456740379333496093750
        {299.8f, 9, 4, " 299.8000"},
        {1.0f, 8, 3, "   1.000"},
        // Fields that are just wide enough, and one column too narrow.
        {-1000.0f, 9, 4, "*********"},
        {-999.9f, 9, 4, "-999.9000"},
        {-999.0f, 8, 3, "-999.000"},
        {1.0e20f, 12, 1, "************"},
        {1.0e20f, 25, 1, "  100000000000000000000.0"},
        {1.0e-30f, 10, 7, "  .0000000"},
    };
    for (const FCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " F" << c.w << "." << c.d);
        EXPECT_EQ(formatF(c.value, c.w, c.d), c.expected);
    }
}

TEST(FixedPointField, NeverPrintsAnInfinityOrNan) {
    EXPECT_EQ(formatF(floatFromBits(0x7F800000u), 8, 3), "********");
    EXPECT_EQ(formatF(floatFromBits(0x7FC00000u), 8, 3), "********");
}

TEST(FixedPointField, ExpandsTheSmallestSubnormalExactly) {
    // 2^-149 = 1.4012984643e-45: far below any printed decimal.
    EXPECT_EQ(formatF(floatFromBits(1u), 6, 4), " .0000");
    // The largest float prints its 7 leading digits then zeros.
    EXPECT_EQ(formatF(floatFromBits(0x7F7FFFFFu), 42, 1),
              " 340282300000000000000000000000000000000.0");
}

TEST(FixedPointField, DoubleIsRoundedFromItsOwnDigits) {
    // Values a single holds exactly print as the single does; others by
    // their own expansion, where the nearest single would round otherwise.
    for (float f : {0.0f, -0.0f, 0.5f, -73.1389f, 1.0E-10f, 123456.7f, 0.0048166f}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(formatF(static_cast<double>(f), 12, 5), formatF(f, 12, 5));
        EXPECT_EQ(formatF(static_cast<double>(f), 10, 7), formatF(f, 10, 7));
    }
    // 0.12345675 is 0.123456750000000004 as a double, 0.1234567463 as a
    // single; 2.0000005 is 2.00000050000000007 and 2.0000004768.
    EXPECT_EQ(formatF(0.12345675, 10, 8), " .12345680");
    EXPECT_EQ(formatF(0.12345675f, 10, 8), " .12345670");
    EXPECT_EQ(formatF(2.0000005, 9, 6), " 2.000001");
    EXPECT_EQ(formatF(2.0000005f, 9, 6), " 2.000000");
    EXPECT_EQ(formatF(-4.0E-9, 8, 3), "    .000");
    EXPECT_EQ(formatF(1.0E300, 8, 3), "********");
    EXPECT_EQ(formatF(std::nan(""), 8, 3), "********");
}

TEST(FixedPointField, DoubleFieldAgreesWithItsExactExpansion) {
    // Random doubles over many exponents, and decimal ties a double holds
    // exactly (x.5, x.25, x.125, ... at the position rounded), in fields of
    // several widths and decimals.
    std::mt19937_64 g(14u);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        const double m = static_cast<double>(g() >> 11) * 0x1p-53;
        values.push_back((g() & 1u ? -1.0 : 1.0) * std::ldexp(m, static_cast<int>(g() % 80) - 50));
    }
    for (int k = 1; k < 64; ++k)
        for (int shift = 1; shift <= 12; ++shift)
            values.push_back(std::ldexp(2.0 * k + 1.0, -shift));
    values.push_back(std::nextafter(0.5, 0.0));
    values.push_back(std::nextafter(0.125, 1.0));
    for (double v : values)
        for (auto [w, d] : {std::pair{12, 5}, std::pair{10, 7}, std::pair{8, 3}, std::pair{6, 1},
                            std::pair{24, 12}, std::pair{5, 0}}) {
            SCOPED_TRACE(testing::Message() << std::hexfloat << v << " F" << w << "." << d);
            ASSERT_EQ(formatF(v, w, d), formatFExpanded(v, w, d));
        }
}

TEST(IntegerField, RightAlignsAndOverflowsToAsterisksOrWideColumns) {
    EXPECT_EQ(formatI(2, 3), "  2");
    EXPECT_EQ(formatI(-1, 4), "  -1");
    EXPECT_EQ(formatI(-12, 2), "**");
    EXPECT_EQ(formatI(1000, 3), "***");
    EXPECT_EQ(formatI(1274, 5), " 1274");
    {
        // The precise arithmetic's reports: a value its field cannot hold
        // in the columns it needs, the others as before.
        const WideIntegerFields wide(true);
        EXPECT_EQ(formatI(1000, 3), "1000");
        EXPECT_EQ(formatI(-12, 2), "-12");
        EXPECT_EQ(formatI(2, 3), "  2");
        EXPECT_EQ(Fmt("Pulse").i(10002, 4).str(), "Pulse10002");
        const WideIntegerFields written(false);
        EXPECT_EQ(formatI(1000, 3), "***");
    }
    EXPECT_EQ(formatI(1000, 3), "***");
    EXPECT_EQ(formatI(0, 1), "0");
    EXPECT_EQ(formatI(0, 0), "");
    // The most negative long, whose magnitude is no long.
    EXPECT_EQ(formatI(-9223372036854775807L - 1, 21), " -9223372036854775808");
    EXPECT_EQ(formatI(9223372036854775807L, 19), "9223372036854775807");
    EXPECT_EQ(formatI(-5, 50), std::string(48, ' ') + "-5");
}

TEST(FormattedRecord, JoinsDescriptorsLeftToRight) {
    EXPECT_EQ(Fmt().x(3).t("ab").f(0.5f, 6, 4).i(7, 3).str(), "   ab .5000  7");
}

TEST(ListDirectedRecord, EchoOfTwoWiresIsFortyFiveCharacters) {
    auto recs = ListWrite().text("              Number of Wires: ").integer(2).records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0], "               Number of Wires:             2");
    EXPECT_EQ(recs[0].size(), 45u);
}

TEST(ListDirectedRecord, NegativeIntegerHasItsSignBeforeTheDigits) {
    auto recs = ListWrite().text("      End One Connection :").integer(-1).records();
    EXPECT_EQ(recs[0], "       End One Connection :           -1");
}

TEST(ListDirectedRecord, LongTextContinuesInANewRecordWithItsOwnBlank) {
    const std::string question =
        " Angle of Incident Polarization Vector               (0/90 deg = Vert./Hori. Pol.)?";
    ASSERT_EQ(question.size(), 83u);
    auto recs = ListWrite().text(question).records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].size(), 80u);
    EXPECT_EQ(recs[0], " " + question.substr(0, 79));
    EXPECT_EQ(recs[1], " " + question.substr(79));
}

TEST(ListDirectedRecord, IntegerThatDoesNotFitStartsANewRecord) {
    // 1 + 67 characters leave 12 columns: too few for a 13-character integer.
    auto recs = ListWrite().text(std::string(67, 'a')).integer(5).records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0], " " + std::string(67, 'a'));
    EXPECT_EQ(recs[1], "             5");
    // 66 characters leave exactly 13.
    recs = ListWrite().text(std::string(66, 'a')).integer(5).records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].size(), 80u);
}

TEST(ListDirectedRecord, WriteWithoutValuesIsOneBlank) {
    auto recs = ListWrite().records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0], " ");
    EXPECT_EQ(listBlankRecord(), "  ");
}

TEST(ShortNumber, FixedFromAThousandthToTenMillionAndAnExponentOutside) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {0.05f, "0.05"},
        {-39.7f, "-39.7"},
        {1250.0f, "1250"},
        {0.1f, "0.1"},
        {0.001f, "0.001"},
        {1.5e-5f, "1.5E-05"},
        {9.765625e-4f, "9.76563E-04"},
        {3e38f, "3E+38"},
        {9999999.0f, "1E+07"},
        {1234567.0f, "1234570"},
        {1e-45f, "1.4013E-45"},
        {0.99999994f, "1"},
        {-2.5e-10f, "-2.5E-10"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(formatShort(value), text) << value;
}

// Records on a file descriptor are kept until flush, and the file then holds
// them whole; a record longer than the buffer goes out whole on its own.
TEST(ReportFile, KeepsRecordsUntilFlushAndWritesThemWhole) {
    char path[] = "/tmp/zantrix-report-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const auto file = [&] {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    {
        Report report(fd, path);
        report.record(" one");
        report.record("");
        EXPECT_EQ(file(), "");
        report.flush();
        EXPECT_EQ(file(), " one\r\n \r\n");
        const std::string longRecord(Report::kBufferSize + 10, 'x');
        report.record(longRecord);
        EXPECT_EQ(file(), " one\r\n \r\n" + longRecord + "\r\n");
        // What the signal path writes is not written again.
        report.record(" two");
        report.flushFromSignal();
        report.flush();
        EXPECT_EQ(file(), " one\r\n \r\n" + longRecord + "\r\n two\r\n");
        // A buffer's worth of records goes out when the next one would not fit.
        const std::string rec(78, 'y');
        for (size_t k = 0; k < Report::kBufferSize / 80 + 1; ++k) report.record(rec);
        EXPECT_GT(file().size(), Report::kBufferSize / 2);
    }
    close(fd);
    std::remove(path);
}

TEST(ReportFile, AFailedWriteThrowsTheSystemsReasonAndTakesNoMore) {
    const int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    Report report(fd, "OUTPUT");
    report.record(" one");
    try {
        report.flush();
        ADD_FAILURE() << "no error from a full device";
    } catch (const ReportWriteError& e) {
        EXPECT_EQ(e.path, "OUTPUT");
        EXPECT_EQ(e.systemError, ENOSPC);
    }
    report.record(" two");
    EXPECT_NO_THROW(report.flush());
    close(fd);
}

TEST(ConsoleDisplay, AFailedStreamIsAConsoleLost) {
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    Console console(out, false);
    EXPECT_THROW(console.prompt(" Radius : "), ConsoleLost);
}

// A stream buffer that counts the flushes it is asked for.
class CountingBuffer : public std::stringbuf {
public:
    int flushes = 0;

protected:
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(ConsoleDisplay, PromptsAreSentAtOnceUnlessTheyWait) {
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        CountingBuffer buffer;
        std::ostream out(&buffer);
        Console console(out, false, wait);
        console.prompt(" Number of wires ? ");
        console.answerTaken();
        console.record(" next");
        console.prompt(" Radius ? ");
        EXPECT_EQ(buffer.flushes, wait ? 0 : 2);
        console.flush();
        EXPECT_EQ(buffer.flushes, wait ? 1 : 3);
        EXPECT_EQ(buffer.str(), "Number of wires ? \nnext\nRadius ? ");
    }
    // A waiting prompt on a stream that has failed is still a lost console.
    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    Console console(failed, false, true);
    EXPECT_THROW(console.prompt(" Radius : "), ConsoleLost);
}

TEST(ReportFile, EndsEveryRecordWithCarriageReturnLineFeed) {
    std::ostringstream out;
    Report report(out);
    report.record(" Frequency");
    report.record("");  // an empty record is written as one blank
    report.record(listBlankRecord());
    EXPECT_EQ(out.str(), " Frequency\r\n \r\n  \r\n");
}

TEST(ReportFile, WritesRecordsOfAnyLengthWhole) {
    std::ostringstream out;
    Report report(out);
    std::string expected;
    for (size_t n : {1u, 80u, 157u, 158u, 159u, 400u}) {
        std::string rec(n, 'x');
        rec.front() = ' ';
        rec.back() = 'y';
        report.record(rec);
        expected += rec + "\r\n";
    }
    EXPECT_EQ(out.str(), expected);
}

TEST(ConsoleDisplay, TakesTheFirstCharacterAsCarriageControl) {
    std::ostringstream out;
    Console console(out, false);
    console.record(" first");
    console.record("0after an empty line");
    console.record("1000.0000 new page");
    console.record("+over");
    console.record("");
    console.record(listBlankRecord());
    EXPECT_EQ(out.str(), "first\n\nafter an empty line\n\f000.0000 new page\n\rover\n\n \n");
}

TEST(ConsoleDisplay, PromptKeepsTheCursorOnItsLine) {
    // Answers from a file: nothing echoes the line end, so the next record
    // ends the prompt's line itself.
    std::ostringstream piped;
    Console fromFile(piped, false);
    fromFile.prompt(" Number of wires ? ");
    fromFile.answerTaken();
    fromFile.record(" next");
    fromFile.plainLine("Stop - Program terminated.");
    EXPECT_EQ(piped.str(), "Number of wires ? \nnext\nStop - Program terminated.\n");

    // Answers typed at a terminal: its echo already ended the line.
    std::ostringstream typed;
    Console atTerminal(typed, true);
    atTerminal.prompt(" Number of wires ? ");
    atTerminal.answerTaken();
    atTerminal.record(" next");
    EXPECT_EQ(typed.str(), "Number of wires ? next\n");
}

TEST(ConsoleDisplay, BothWritesTheConsoleThenTheReport) {
    std::ostringstream con;
    std::ostringstream rep;
    Console console(con, false);
    Report report(rep);
    both(console, report, "                                 *** ZANTRIX ***");
    EXPECT_EQ(con.str(), "                                *** ZANTRIX ***\n");
    EXPECT_EQ(rep.str(), "                                 *** ZANTRIX ***\r\n");
}

}  // namespace
}  // namespace zantrix
