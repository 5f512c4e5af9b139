/*
 * Checks the printed geometry table record by record, on OUTPUT and on the console. Test
 * structures are segmented into a fresh model, the table is written through a dialogue harness,
 * and the pulse table is completed afterwards. One shared helper runs that sequence, compares the
 * heading records and hands back only the data rows. One test pins the exact column layout on a
 * grounded monopole; the other runs a table of structures covering free ends, junctions, ground,
 * overflow and an empty model.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::DialogueHarness;
using testing::freshModel;
using testing::TypedWire;

// A table row from its seven fields, with the fixed gaps of the layout:
// X Y Z (9 columns each), 6 blanks, radius (6), 6 blanks, End1 (4), 3 blanks,
// End2 (4), 5 blanks, pulse number (3).
std::string row(const char* x, const char* y, const char* z, const char* radius, const char* end1,
                const char* end2, const char* pulse) {
    // Nothing is padded or cut here, so each argument must already fill its column. The widths
    // then add up to 27 + 6 + 6 + 6 + 4 + 3 + 4 + 5 + 3 = 64 characters.
    return std::string(x) + y + z + "      " + radius + "      " + end1 + "   " + end2 + "     " +
           pulse;
}

// The order matters: the console check picks records 2, 5 and 6 by index, and the number of
// records decides where the data rows begin.
const std::vector<std::string>& headingRecords() {
    static const std::vector<std::string> recs = {
        "  ",
        "  ",
        std::string(23, ' ') + "***** Antenna Geometry *****",
        "  ",
        " ",  // the empty record before the first heading line
        std::string(13, ' ') + "Coordinates" + std::string(22, ' ') + "Connection   Pulse",
        "      X        Y        Z         Radius      End1  End2   Number",
    };
    return recs;
}

// Segments the wires, writes the geometry table and completes the pulse table
// after it; returns the rows of OUTPUT.
std::vector<std::string> reportRows(ModelState& model, const std::vector<TypedWire>& wires,
                                    std::string* console = nullptr) {
    testing::segmentWires(model, wires);
    DialogueHarness h;
    reportGeometry(model, h.dialogue);
    // This has to follow the report. Completion replaces the 0 halves of free ends, and the
    // expected rows show those zeros in End1 and End2. The caller's model is left completed, which
    // both tests go on to check.
    completePulseTable(model);
    std::vector<std::string> recs = h.reportRecords();
    const std::vector<std::string>& head = headingRecords();
    // A fatal ASSERT cannot be used in a function that returns a value, so a short report only
    // records a failure here. The bounds in the loop and the std::min below then keep the indexing
    // in range.
    EXPECT_GE(recs.size(), head.size());
    for (size_t i = 0; i < head.size() && i < recs.size(); ++i) EXPECT_EQ(recs[i], head[i]);
    if (console) *console = h.consoleText();
    return std::vector<std::string>(
        recs.begin() + static_cast<long>(std::min(recs.size(), head.size())), recs.end());
}

TEST(GeometryReport, MonopoleRowsAreSixtyFourCharacters) {
    auto model = freshModel();
    const auto rows = reportRows(*model, {testing::monopoleOnGround(10, 0.25f, 0.001f)});
    // Fatal, because the checks below index up to rows[9].
    ASSERT_EQ(rows.size(), 10u);
    // Written out in full rather than built with row(), so that a wrong gap in that helper cannot
    // hide a wrong layout.
    EXPECT_EQ(rows[0], "    .0000    .0000    .0000       .0010        -1      1       1");
    EXPECT_EQ(rows[1], row("    .0000", "    .0000", "    .0250", " .0010", "   1", "   1", "  2"));
    EXPECT_EQ(rows[9], row("    .0000", "    .0000", "    .2250", " .0010", "   1", "   0", " 10"));
    for (const std::string& r : rows) EXPECT_EQ(r.size(), 64u) << r;
    // The free top half took the wire's number; the ground pulse kept (-1, 1).
    EXPECT_EQ(model->pulseWire(10, 2), 1);
    EXPECT_EQ(model->pulseWire(1, 1), -1);
    EXPECT_EQ(model->pulseWire(1, 2), 1);
}

struct ReportCase {
    const char* name;
    // In wire-number order, since a connection names a wire by its position counted from 1. The
    // fields are segments, end one, end two, radius and the connections of the two ends.
    std::vector<TypedWire> wires;
    std::vector<std::string> rows;
};

std::vector<ReportCase> reportCases() {
    std::vector<ReportCase> cases;
    {
        ReportCase c{"free wire of 10 segments prints points 2 to 10",
                     {testing::dipoleAlongZ(10, 0.25f, 0.001f)},
                     {}};
        // The segments are 0.5 / 10 = 0.05 long, so row i lies at -0.25 + 0.05 (i + 1): -0.2 for i
        // = 0 and 0 for i = 4.
        const char* z[] = {"   -.2000", "   -.1500", "   -.1000", "   -.0500", "    .0000",
                           "    .0500", "    .1000", "    .1500", "    .2000"};
        for (int i = 0; i < 9; ++i) {
            // Two blanks and one digit fill the three-column pulse field, which holds only up to
            // pulse 9.
            const std::string n = "  " + std::to_string(i + 1);
            c.rows.push_back(row("    .0000", "    .0000", z[i], " .0010", i == 0 ? "   0" : "   1",
                                 i == 8 ? "   0" : "   1", n.c_str()));
        }
        cases.push_back(c);
    }
    // Wire 1 has free ends and gives 4 - 1 = 3 pulses; wire 2, connected at end one, gives 4.
    // Pulse 4 sits on the junction at x = 1 and prints wire 2's radius.
    cases.push_back(ReportCase{
        "two wires in line",
        {{4, {0, 0, 0}, {1, 0, 0}, 0.001f, 0, 0}, {4, {1, 0, 0}, {2, 0, 0}, 0.002f, 1, 0}},
        {row("    .2500", "    .0000", "    .0000", " .0010", "   0", "   1", "  1"),
         row("    .5000", "    .0000", "    .0000", " .0010", "   1", "   1", "  2"),
         row("    .7500", "    .0000", "    .0000", " .0010", "   1", "   0", "  3"),
         row("   1.0000", "    .0000", "    .0000", " .0020", "   1", "   2", "  4"),
         row("   1.2500", "    .0000", "    .0000", " .0020", "   2", "   2", "  5"),
         row("   1.5000", "    .0000", "    .0000", " .0020", "   2", "   2", "  6"),
         row("   1.7500", "    .0000", "    .0000", " .0020", "   2", "   0", "  7")}});
    cases.push_back(
        ReportCase{"two segments, end one grounded",
                   {{2, {0, 0, 0}, {0, 0, 0.2f}, 0.001f, -1, 0}},
                   {row("    .0000", "    .0000", "    .0000", " .0010", "  -1", "   1", "  1"),
                    row("    .0000", "    .0000", "    .1000", " .0010", "   1", "   0", "  2")}});
    // The junction pulse comes last here, because wire 2 reaches wire 1 with its end two. Its
    // halves therefore read 2 then 1.
    cases.push_back(ReportCase{
        "two segments, end two joined to wire 1",
        {{4, {0, 0, 0}, {1, 0, 0}, 0.001f, 0, 0}, {2, {0, 1, 0}, {0, 0, 0}, 0.003f, 0, 1}},
        {row("    .2500", "    .0000", "    .0000", " .0010", "   0", "   1", "  1"),
         row("    .5000", "    .0000", "    .0000", " .0010", "   1", "   1", "  2"),
         row("    .7500", "    .0000", "    .0000", " .0010", "   1", "   0", "  3"),
         row("    .0000", "    .5000", "    .0000", " .0030", "   0", "   2", "  4"),
         row("    .0000", "    .0000", "    .0000", " .0030", "   2", "   1", "  5")}});
    // The inner points straddle the limits of a nine-column field with four decimals: -999.0000
    // and 9999.0000 just fit, while -1000.0000 and 10000.0000 need ten. The radius 12.5000 needs
    // seven columns and has six.
    cases.push_back(
        ReportCase{"fields that overflow show asterisks",
                   {{4, {-1002, 0, 0}, {-998, 0, 0}, 12.5f, 0, 0},
                    {4, {9998, 0, 0}, {10002, 0, 0}, 0.001f, 0, 0}},
                   {row("*********", "    .0000", "    .0000", "******", "   0", "   1", "  1"),
                    row("*********", "    .0000", "    .0000", "******", "   1", "   1", "  2"),
                    row("-999.0000", "    .0000", "    .0000", "******", "   1", "   0", "  3"),
                    row("9999.0000", "    .0000", "    .0000", " .0010", "   0", "   2", "  4"),
                    row("*********", "    .0000", "    .0000", " .0010", "   2", "   2", "  5"),
                    row("*********", "    .0000", "    .0000", " .0010", "   2", "   0", "  6")}});
    cases.push_back(ReportCase{"no wires: the headings and no row", {}, {}});
    return cases;
}

TEST(GeometryReport, RowsOfTheTypicalStructures) {
    for (const ReportCase& c : reportCases()) {
        SCOPED_TRACE(c.name);
        auto model = freshModel();
        std::string console;
        const auto rows = reportRows(*model, c.wires, &console);
        EXPECT_EQ(rows, c.rows);
        // The console shows the same records, each without its first
        // character, and none of the OUTPUT-only blank records.
        std::string expected = "\n" + headingRecords()[2].substr(1) + "\n\n" +
                               headingRecords()[5].substr(1) + "\n" +
                               headingRecords()[6].substr(1) + "\n";
        for (const std::string& r : c.rows) expected += r.substr(1) + "\n";
        // Dropping the leading newline makes the console text start directly with the title line.
        EXPECT_EQ(console, expected.substr(1));
        // Completed: no half is 0 any more.
        for (int i = 1; i <= model->pulseCount; ++i) {
            EXPECT_NE(model->pulseWire(i, 1), 0) << "pulse " << i;
            EXPECT_NE(model->pulseWire(i, 2), 0) << "pulse " << i;
        }
    }
}

}  // namespace
}  // namespace zantrix
