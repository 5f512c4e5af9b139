// Tests of the reading side of zantrix-plot: the fixed columns of the
// far-field table, the sections and the context of their pass, the total
// level and the cuts.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/fixed_field.h"
#include "report/pattern_cuts.h"
#include "report/report_reader.h"
#include "report/svg_text.h"
#include "tests/report_fixture.h"

namespace zantrix::plot {

using namespace zantrix::report;
namespace {

using namespace fixture;

// Feeds a report from memory to the same stream reader that is used for files, so the tests can
// state their reports inline.
std::vector<PatternSection> read(const std::string& text) {
    std::istringstream in(text);
    return readReport(in);
}

// ---------------------------------------------------------------------------
// The fixed-column reader.

TEST(PlotFixedField, FixtureRowMatchesTheTableFormatByHand) {
    // Written out column by column from the row format; -0.04 prints as .0
    // without a sign.
    const std::string byHand =
        "     90.0         .0      -999.000         .0           2.151          .0";
    // Comparing the fixture with a row typed by hand keeps the later tests honest: they build
    // their tables with row(), and an error shared by it and the reader would otherwise go unseen.
    EXPECT_EQ(row({90, 0, -999, 0, 2.151, -0.04}), byHand);
    PatternRow r;
    const Outcome read = readPatternRow(byHand, r);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_DOUBLE_EQ(r.zenith, 90.0);
    EXPECT_DOUBLE_EQ(r.azimuth, 0.0);
    // The -999.000 is read as an ordinary number without error. It is hasField that tells it apart
    // from a real level.
    EXPECT_FALSE(hasField(r.hLevel));
    EXPECT_DOUBLE_EQ(r.vLevel, 2.151);
    EXPECT_DOUBLE_EQ(r.vPhase, 0.0);
}

TEST(PlotFixedField, ReadsOrRefusesEachFieldForm) {
    struct Case {
        const char* text;
        // The number of digits that must follow the point. The field is fixed, so "9.00" is
        // refused where one decimal is due, and so is "12.3 " with a blank in the last column.
        int decimals;
        bool reads;
        double value;
        // A word that the error has to contain, so that a field is refused for the right reason.
        // It is empty for the forms that read.
        const char* problemWord;
    } cases[] = {
        {"   .5", 1, true, 0.5, ""},         {"  -.5", 1, true, -0.5, ""},
        {"180.0", 1, true, 180.0, ""},       {"-999.000", 3, true, -999.0, ""},
        {"  12.345", 3, true, 12.345, ""},   {"*****", 1, false, 0, "asterisks"},
        {"  9.00", 1, false, 0, "decimals"}, {"  12.3 ", 1, false, 0, "decimals"},
        {"     ", 1, false, 0, "empty"},     {"   -.", 0, false, 0, "digits"},
        {"  1x.5", 1, false, 0, "point"},    {" 1.2.3", 1, false, 0, "decimals"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        // The whole text is taken as the field, starting at 0 and as wide as the text is long, so
        // the blanks in the cases count as columns.
        const FieldResult f = readFixedField(text, 0, text.size(), c.decimals);
        EXPECT_EQ(f.ok, c.reads) << "'" << text << "'";
        if (c.reads && f.ok) {
            EXPECT_DOUBLE_EQ(f.value, c.value) << text;
        } else if (!c.reads) {
            EXPECT_NE(f.error.find(c.problemWord), std::string::npos) << f.error;
        }
    }
    EXPECT_FALSE(readFixedField("  .5", 0, 5, 1).ok) << "record shorter than the field";
}

TEST(PlotFixedField, RefusesRowsThatAreNotInTheirColumns) {
    // The unchanged row must read first. Then a refusal below can come from nothing but the change
    // made to it.
    const std::string good = row({45, 10, -3.5, 12.5, 1.25, -170.2});
    PatternRow r;
    const Outcome read = readPatternRow(good, r);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_DOUBLE_EQ(r.hPhase, 12.5);
    EXPECT_DOUBLE_EQ(r.vPhase, -170.2);
    // The cuts follow the columns of the row: azimuth in 16 to 20, H level in 27 to 34, the last
    // field ending at 73. Columns 10 to 15 lie between two fields and must be blank, so a stray
    // letter there is refused as well.
    struct Case {
        std::string record;
        const char* problemWord;
    } cases[] = {
        {" " + good, "columns"},                                      // shifted right
        {good.substr(0, 60), "short"},                                // cut off
        {good + "  7", "after column 73"},                            // trailing text
        {good.substr(0, 15) + "*****" + good.substr(20), "azimuth"},  // overflowed angle
        {good.substr(0, 26) + "  -3.5x0" + good.substr(34), "H level"},
        {good.substr(0, 9) + "  x   " + good.substr(15), "columns 10-15"},
    };
    for (const Case& c : cases) {
        const Outcome refused = readPatternRow(c.record, r);
        EXPECT_FALSE(refused.ok) << c.record;
        // The error has to name the field or the columns at fault, since a user has to find the
        // place in a long table.
        EXPECT_NE(refused.error.find(c.problemWord), std::string::npos) << refused.error;
    }
}

// ---------------------------------------------------------------------------
// Sections and their pass context.

TEST(PlotText, ImpedancesSwrAndDatesAreWrittenAsAUserWritesThem) {
    // The parts are passed as the text printed in the report, not as numbers. That is how an
    // overflowed field of asterisks can be shown as it is, with the other part still written
    // properly.
    struct Complex {
        std::string re, im;
        int decimals;
        std::string text;
    } complexes[] = {
        {"37.4300", "-34.6000", 2, "37.43 - j34.60"},
        {"80.9421", "38.8121", 2, "80.94 + j38.81"},
        {".0100449", "-.0048166", 7, "0.0100449 - j0.0048166"},
        {"-.0010", "-.0010", 2, "0.00 + j0.00"},           // no "-0.00" either side
        {"*******", "-12.5000", 2, "******* - j12.5000"},  // an overflow kept as printed
    };
    for (const Complex& c : complexes)
        EXPECT_EQ(complexText(c.re, c.im, c.decimals), c.text) << c.re << " " << c.im;
    // For a pure resistance the SWR is the larger of R / 50 and 50 / R, so 100 and 25 ohms both
    // give 2.00. A pure reactance reflects everything and gives "infinite", and a part that is not
    // a number gives an empty text.
    struct Swr {
        std::string re, im, text;
    } swrs[] = {{"50.0000", ".0000", "1.00"},
                {"100.0000", ".0000", "2.00"},
                {"25.0000", ".0000", "2.00"},
                {".0000", "30.0000", "infinite"},
                {"*******", "1.0000", ""}};
    for (const Swr& c : swrs) EXPECT_EQ(swrText(c.re, c.im, 50), c.text) << c.re << " " << c.im;
    // The printed form is month, day and two digits of the year. A month of 13, a missing leading
    // zero, a four-digit year or letters give an empty text instead of a guessed date.
    struct Date {
        std::string printed, iso;
    } dates[] = {{"12-21-26", "2026-12-21"}, {"01-02-27", "2027-01-02"},
                 {"13-01-26", ""},           {"1-2-26", ""},
                 {"12-21-2026", ""},         {"ab-cd-ef", ""}};
    for (const Date& d : dates) EXPECT_EQ(isoDate(d.printed), d.iso) << d.printed;
    // The reader keeps the date of each pass.
    ReportBuilder b;
    b.control(299.8, 1).antenna({{5, 73, 42}}).pattern(true, {dipoleDirection(90, 0)}).endTime();
    std::istringstream in(b.text());
    const auto sections = readReport(in);
    ASSERT_EQ(sections.size(), 1u);
    // The context holds the date as the report prints it. Turning it into the ISO form is a
    // separate step.
    EXPECT_EQ(sections[0].context.date, "12-19-24");
}

TEST(PlotReport, EachSectionCarriesTheContextOfItsOwnPass) {
    ReportBuilder b;
    // Two sources are given so that the test can tell the first one from the last one read.
    b.control(299.8, 1).antenna({{5, 73.1234, 42.5678}, {9, 80, -3}});
    b.pattern(true, {dipoleDirection(90, 0)}).endTime();
    // "Change Pattern": a section with no new source data.
    b.pattern(true, {dipoleDirection(45, 0)}).endTime();
    // "Change Excitation" to a scatterer.
    b.scatterer(90, 0, 0).pattern(false, {dipoleDirection(90, 0)}).endTime();
    // "Change Control" over ground, an antenna again, no sources at all.
    b.control(14.2, 2).antenna({}).pattern(true, {dipoleDirection(60, 0)}).endTime();
    const auto sections = read(b.text());
    // Checked with ASSERT because the lines below index the sections, which would be out of range
    // if one were missing.
    ASSERT_EQ(sections.size(), 4u);

    const PassContext& first = sections[0].context;
    EXPECT_EQ(first.structure, "antenna");
    EXPECT_EQ(first.frequencyMhz, "299.8000");
    EXPECT_EQ(first.wavelengthM, "1.000");
    EXPECT_EQ(first.environment, 1);
    EXPECT_EQ(first.sourcePulse, "5") << "the first source, not the last";
    EXPECT_EQ(first.impedanceReal, "73.1234");
    EXPECT_EQ(first.impedanceImag, "42.5678");

    // The second section has no source data of its own, so it must inherit the impedance and the
    // frequency from the pass before it.
    EXPECT_EQ(sections[1].context.impedanceReal, "73.1234");
    EXPECT_EQ(sections[1].context.frequencyMhz, "299.8000");

    const PassContext& third = sections[2].context;
    EXPECT_EQ(sections[2].kind, SectionKind::radarCrossSection);
    EXPECT_EQ(third.structure, "scatterer");
    EXPECT_EQ(third.frequencyMhz, "299.8000") << "kept across a change of excitation";
    EXPECT_EQ(third.impedanceReal, "") << "the antenna's sources are gone";
    EXPECT_EQ(third.incidenceTheta, "90.00");
    EXPECT_EQ(third.incidencePhi, ".00");
    EXPECT_EQ(third.polarisation, ".00");

    const PassContext& fourth = sections[3].context;
    EXPECT_EQ(fourth.environment, 2);
    EXPECT_EQ(fourth.frequencyMhz, "14.2000");
    EXPECT_EQ(fourth.wavelengthM, "21.113");
    // The antenna pass clears the incident wave of the scatterer before it. With an empty source
    // list the impedance is empty too, and the values of the first pass must not come back.
    EXPECT_EQ(fourth.incidenceTheta, "");
    EXPECT_EQ(fourth.impedanceReal, "");
    for (const auto& s : sections) EXPECT_TRUE(s.ok) << s.error;
    // Sections are numbered from 1 through the whole report, not anew in each pass.
    EXPECT_EQ(sections[3].number, 4);
}

TEST(PlotReport, AFaultySectionIsMarkedAndTheOthersStillRead) {
    long firstRow2 = 0;
    ReportBuilder b;
    b.control(299.8, 1).antenna({{1, 50, 0}});
    b.pattern(true, grid(0, 10, 19, 0, 0, 1, dipoleDirection)).endTime();
    auto rows = grid(0, 10, 19, 0, 0, 1, dipoleDirection);
    // The second section starts with 19 good rows, so that the fault comes late and there is
    // something to throw away.
    b.pattern(true, rows, &firstRow2);
    // Taken before the line is added: the next record written has the number lines() + 1.
    const long badLine = b.lines() + 1;
    // Index 30 is column 31, inside the H level in columns 27 to 34. The length of the row stays
    // the same, so the letter is the one thing wrong with it.
    b.line(row(rows[0]).replace(30, 1, "x"));  // a letter in the H level
    b.line(row(rows[1])).endTime();
    // A section that says why there is no table.
    b.pattern(true, {});
    const long noteLine = b.lines() + 1;
    b.line(" Gain undefined: the input power is zero").endTime();
    // A title without its heading.
    b.line(" ").line(blanks(28) + "*** Antenna Pattern Data ***").line(" ").line(" End Time = x");
    b.pattern(true, grid(0, 90, 3, 0, 0, 1, dipoleDirection)).endTime();

    // The same report must read alike with either line ending, line numbers included.
    for (const char* end : {"\r\n", "\n"}) {
        const auto sections = read(b.text(end));
        // Faulty sections stay in the list with their error, so the numbers of the later ones do
        // not shift.
        ASSERT_EQ(sections.size(), 5u);
        EXPECT_TRUE(sections[0].ok) << sections[0].error;
        EXPECT_EQ(sections[0].rows.size(), 19u);
        // rfind with position 0 asks that the error starts with the line number, not merely that
        // it contains it.
        EXPECT_EQ(sections[1].error.rfind("line " + std::to_string(badLine) + ": malformed row", 0),
                  0u)
            << sections[1].error;
        EXPECT_TRUE(sections[1].rows.empty()) << "nothing of a faulty section is kept";
        EXPECT_NE(sections[2].error.find("line " + std::to_string(noteLine)), std::string::npos);
        EXPECT_NE(sections[2].error.find("no rows"), std::string::npos);
        EXPECT_NE(sections[2].error.find("Gain undefined"), std::string::npos);
        EXPECT_NE(sections[3].error.find("no column heading"), std::string::npos);
        // A good section after three faulty ones shows that the reader finds its way back at the
        // next title.
        EXPECT_TRUE(sections[4].ok) << sections[4].error;
        EXPECT_EQ(sections[4].rows.size(), 3u);
        // The first section's 19 rows are followed by 7 other records before the second section's
        // first row. If rows start at line L, they end at L + 18 and the next table starts at L +
        // 26.
        EXPECT_EQ(sections[0].rows[0].line, firstRow2 - 19 - 7);
    }
}

// ---------------------------------------------------------------------------
// Totals and cuts.

TEST(PlotCuts, TotalIsThePowerSumOfTheComponents) {
    struct Case {
        double h, v, total;
    } cases[] = {
        {0, 0, 3.0103},   {-999, 2.151, 2.151}, {2.151, -999, 2.151},
        {10, 0, 10.4139}, {-30, -40, -29.5861},
    };
    // Two equal levels add 10 * log10(2) = 3.0103 dB. Levels of 10 and 0 are powers of 10 and 1,
    // so their sum is 10 * log10(11) = 10.4139. A component at -999 leaves the other one
    // unchanged.
    for (const Case& c : cases)
        EXPECT_NEAR(totalLevel(PatternRow{0, 0, c.h, 0, c.v, 0, 0}), c.total, 5e-5)
            << c.h << " " << c.v;
    // With no field in either component the total is itself marked as no field, so callers can put
    // the same question to it as to a component.
    EXPECT_FALSE(hasField(totalLevel(PatternRow{0, 0, -999, 0, -999, 0, 0})));
}

// Turns made-up directions into table rows without going through a report. The line numbers count
// up from 100 merely to fill their place.
std::vector<PatternRow> rowsOf(const std::vector<Dir>& dirs) {
    std::vector<PatternRow> rows;
    long line = 100;
    for (const Dir& d : dirs)
        rows.push_back({d.zenith, d.azimuth, d.h, d.hPhase, d.v, d.vPhase, line++});
    return rows;
}

TEST(PlotCuts, ChoosesTheAngleThatVariesAndCutsAGridThroughItsMaximum) {
    const auto elevation = arrangeCuts(rowsOf(grid(0, 5, 73, 30, 0, 1, dipoleDirection)));
    ASSERT_EQ(elevation.cuts.size(), 1u);
    EXPECT_FALSE(elevation.grid);
    EXPECT_EQ(elevation.cuts[0].kind, CutKind::elevation);
    EXPECT_DOUBLE_EQ(elevation.cuts[0].fixedAngle, 30);
    // The table has azimuth 30 alone, so zenith is the angle that varies, and the fixed angle of
    // the cut is 30.
    EXPECT_NEAR(elevation.maximumTotal, 2.151, 1e-9);
    EXPECT_DOUBLE_EQ(elevation.maximum.zenith, 90) << "first of the equal maxima (90 and 270)";

    const auto azimuth = arrangeCuts(rowsOf(grid(60, 0, 1, 0, 10, 36, lobe)));
    ASSERT_EQ(azimuth.cuts.size(), 1u);
    EXPECT_EQ(azimuth.cuts[0].kind, CutKind::azimuth);
    EXPECT_DOUBLE_EQ(azimuth.maximum.azimuth, 120);

    const auto full = arrangeCuts(rowsOf(grid(0, 10, 19, 0, 30, 12, lobe)));
    EXPECT_TRUE(full.grid);
    EXPECT_EQ(full.zenithCount, 19);
    EXPECT_EQ(full.azimuthCount, 12);
    ASSERT_EQ(full.cuts.size(), 2u);
    EXPECT_EQ(full.cuts[0].kind, CutKind::elevation);
    // The two cuts cross at the maximum of the lobe, zenith 60 and azimuth 120, so each is fixed
    // at one of these angles.
    EXPECT_DOUBLE_EQ(full.cuts[0].fixedAngle, 120);
    EXPECT_TRUE(full.cuts[0].joined) << "azimuth 300 is in the grid";
    EXPECT_EQ(full.cuts[0].rows.size(), 37u);
    EXPECT_EQ(full.cuts[1].kind, CutKind::azimuth);
    EXPECT_DOUBLE_EQ(full.cuts[1].fixedAngle, 60);
    EXPECT_EQ(full.cuts[1].rows.size(), 12u);
    EXPECT_DOUBLE_EQ(full.maximumTotal, totalLevel(rowsOf({lobe(60, 120)})[0]));

    // A single direction is neither a grid nor an error: it still gives one cut, with one row.
    const auto single = arrangeCuts(rowsOf({lobe(10, 20)}));
    EXPECT_FALSE(single.grid);
    EXPECT_EQ(single.cuts.at(0).rows.size(), 1u);

    // Two rows without field in either component leave no maximum to speak of, and anyField tells
    // the caller so.
    const auto dark = arrangeCuts(rowsOf({{0, 0, -999, 0, -999, 0}, {10, 0, -999, 0, -999, 0}}));
    EXPECT_FALSE(dark.anyField);
}

}  // namespace
}  // namespace zantrix::plot

namespace zantrix::plot {
namespace {

using namespace fixture;

// ---------------------------------------------------------------------------
// The summary of a section.

PatternSummary summaryOf(const std::vector<PatternRow>& rows, int environment = 1) {
    // The summary needs the cuts of the very same rows, so both are made from one argument here.
    // The environment is 1, free space, unless a test asks for ground.
    return summarise(rows, arrangeCuts(rows), environment);
}

TEST(PlotSummary, FrontToBackOfTheBeamMatchesItsTable) {
    std::ifstream in(std::string(ZANTRIX_SOURCE_DIR) + "/tests/golden/beam.OUTPUT",
                     std::ios::binary);
    const auto sections = readReport(in);
    ASSERT_EQ(sections.size(), 1u);
    const PatternSummary s = summaryOf(sections[0].rows);
    // The table: 7.300 dB toward azimuth 0, -11.404 dB at azimuth 180.
    EXPECT_DOUBLE_EQ(s.maximumTotal, 7.3);
    ASSERT_TRUE(s.back);
    EXPECT_DOUBLE_EQ(s.back->azimuth, 180);
    ASSERT_TRUE(s.frontToBackDb);
    // The ratio is a difference of levels in dB, 18.704. The summary line rounds it to one
    // decimal.
    EXPECT_NEAR(*s.frontToBackDb, 7.3 + 11.404, 1e-9);
    EXPECT_NE(summaryLine(s, SectionKind::antennaPattern).find("front-to-back 18.7 dB"),
              std::string::npos)
        << summaryLine(s, SectionKind::antennaPattern);
}

TEST(PlotSummary, TheDirectionBehindIsOppositeInFreeSpaceAndLevelOverGround) {
    // A lobe peaking at zenith 60, azimuth 120 on a full grid: behind it lie
    // zenith 120 (free space) or zenith 60 (over ground) at azimuth 300.
    const auto rows = rowsOf(grid(0, 10, 19, 0, 30, 12, lobe));
    // In free space the direction behind is the opposite point of the sphere: zenith 180 - 60 =
    // 120, azimuth 120 + 180 = 300. Over ground that would lie below the horizon, so the zenith
    // stays at 60 and the azimuth alone turns.
    struct Case {
        int environment;
        double backZenith;
    } cases[] = {{1, 120}, {2, 60}};
    for (const Case& c : cases) {
        const PatternSummary s = summaryOf(rows, c.environment);
        ASSERT_TRUE(s.back) << c.environment;
        EXPECT_DOUBLE_EQ(s.back->zenith, c.backZenith);
        EXPECT_DOUBLE_EQ(s.back->azimuth, 300);
        EXPECT_NEAR(*s.frontToBackDb, s.maximumTotal - totalLevel(*s.back), 1e-12);
    }
    // A table without the azimuth behind has no ratio to give; one whose
    // direction behind has no field says so.
    const PatternSummary half = summaryOf(rowsOf(grid(90, 0, 1, 0, 10, 10, lobe)));
    // The table covers azimuths 0 to 90, so no row lies opposite to its maximum. The summary line
    // then leaves the ratio out altogether.
    EXPECT_FALSE(half.back);
    EXPECT_EQ(summaryLine(half, SectionKind::antennaPattern).find("front-to-back"),
              std::string::npos);
    const PatternSummary dark = summaryOf(
        rowsOf({{90, 0, -999, 0, 3, 0}, {90, 90, -999, 0, 1, 0}, {90, 180, -999, 0, -999, 0}}));
    // Here the row behind exists but has no field. So back is set while frontToBackDb is not, and
    // the two must be tested separately.
    ASSERT_TRUE(dark.back);
    EXPECT_FALSE(dark.frontToBackDb);
    EXPECT_NE(summaryLine(dark, SectionKind::antennaPattern).find("front-to-back: no field behind"),
              std::string::npos);
}

// A level falling by 0.1 dB per degree away from azimuth `peak`: linear in
// dB, so the half-power points lie exactly 30.103 degrees either side.
Dir wedge(double peak, double zenith, double azimuth) {
    // The distance goes the short way round the circle. For a peak at 0 and azimuth 350, fmod(890,
    // 360) = 170, less 180 is -10, so the distance is 10 degrees. The added 540 keeps the argument
    // of fmod positive for the angles used here.
    double d = std::fabs(std::fmod(azimuth - peak + 540.0, 360.0) - 180.0);
    return {zenith, azimuth, -999, 0, 5 - 0.1 * d, 0};
}

TEST(PlotSummary, HalfPowerBeamwidthWithinTheCutOnly) {
    // The level must fall by 10 * log10(2) = 3.0103 dB, which takes 30.103 degrees at 0.1 dB per
    // degree, on both sides.
    const double expected = 2 * 10 * std::log10(2.0) / 0.1;  // 60.206 degrees
    struct Case {
        const char* name;
        std::vector<Dir> dirs;
        // A width needs both half-power points inside the cut. A peak at the edge of an open cut
        // lacks one side, azimuths 70 to 110 reach just 2 dB down, and a constant level never gets
        // there. A whole turn wraps, so there a peak at azimuth 0 is no edge.
        bool found;
    } cases[] = {
        {"peak inside a part of the turn",
         grid(90, 0, 1, 0, 10, 19, [](double z, double a) { return wedge(90, z, a); }), true},
        {"peak at azimuth 0 of a whole turn: the cut wraps",
         grid(90, 0, 1, 0, 10, 36, [](double z, double a) { return wedge(0, z, a); }), true},
        {"peak at the edge of a part of the turn",
         grid(90, 0, 1, 0, 10, 19, [](double z, double a) { return wedge(0, z, a); }), false},
        {"too narrow a part for the -3 dB points",
         grid(90, 0, 1, 70, 10, 5, [](double z, double a) { return wedge(90, z, a); }), false},
        {"a level that never falls 3 dB",
         grid(90, 0, 1, 0, 10, 36, [](double z, double a) { return Dir{z, a, -999, 0, 2, 0}; }),
         false},
    };
    for (const Case& c : cases) {
        const PatternSummary s = summaryOf(rowsOf(c.dirs));
        // ASSERT stops the test on a wrong count, before the first beamwidth is read from a list
        // that may be empty.
        ASSERT_EQ(s.beamwidths.size(), c.found ? 1u : 0u) << c.name;
        if (c.found) {
            EXPECT_EQ(s.beamwidths[0].kind, CutKind::azimuth) << c.name;
            // With rows every 10 degrees the half-power points, 59.9 and 120.1 for the first case,
            // fall between rows. The tight tolerance therefore asks for interpolation that is
            // linear in dB.
            EXPECT_NEAR(s.beamwidths[0].degrees, expected, 1e-9) << c.name;
        }
    }
}

TEST(PlotCuts, AnElevationCutJoinsTheOppositeAzimuthIntoOneFigure) {
    // Zenith 0 to 180 at azimuths 0 and 180, the two halves of one plane.
    const auto rows = rowsOf(grid(0, 10, 19, 0, 180, 2, [](double z, double a) {
        // The two halves get different levels, 5 dB against 0 dB at zenith 0, so the maximum lies
        // at azimuth 0 and that half has to lead.
        return Dir{z, a, -999, 0, a == 0 ? 5 - z / 30 : -z / 20, 0};
    }));
    const PatternLayout layout = arrangeCuts(rows);
    EXPECT_FALSE(layout.grid) << "two opposite azimuths are one plane";
    ASSERT_EQ(layout.cuts.size(), 1u);
    const Cut& cut = layout.cuts[0];
    EXPECT_TRUE(cut.joined);
    EXPECT_DOUBLE_EQ(cut.oppositeAngle, 180);
    // 0 to 180 at azimuth 0, then 170 back to 0 at azimuth 180, drawn at
    // 190 to 360: zenith 180 once, a whole turn.
    ASSERT_EQ(cut.rows.size(), 37u);
    // Row 18 is zenith 180, taken from the leading half. Row 19 is zenith 170 at azimuth 180,
    // drawn at 190 degrees. Zenith 0 appears twice, at angle 0 and at angle 360, once from each
    // half.
    for (size_t i = 0; i < cut.rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(cut.angles[i], 10.0 * static_cast<double>(i)) << i;
        EXPECT_DOUBLE_EQ(cut.rows[i].azimuth, i <= 18 ? 0 : 180) << i;
        EXPECT_DOUBLE_EQ(cut.rows[i].zenith, i <= 18 ? 10.0 * i : 360 - 10.0 * i) << i;
    }
    EXPECT_TRUE(coversFullTurn(cut));
    // The maximum leads: with the larger level at azimuth 180 that half is
    // drawn on the right.
    const auto flipped = rowsOf(grid(0, 10, 19, 0, 180, 2, [](double z, double a) {
        // The same levels with the azimuths exchanged, so that the order of the table and the
        // order of the halves disagree.
        return Dir{z, a, -999, 0, a == 180 ? 5 - z / 30 : -z / 20, 0};
    }));
    const PatternLayout otherLayout = arrangeCuts(flipped);
    // The layout is kept in a variable of its own because this is a reference into it. Taken from
    // the unnamed result of arrangeCuts it would refer to a cut that no longer exists.
    const Cut& other = otherLayout.cuts.at(0);
    EXPECT_DOUBLE_EQ(other.fixedAngle, 180);
    EXPECT_DOUBLE_EQ(other.oppositeAngle, 0);
    // Zeniths beyond 180 cannot be joined without overlap.
    const auto beyond = rowsOf(
        grid(0, 20, 19, 0, 180, 2, [](double z, double a) { return Dir{z, a, -999, 0, 1, 0}; }));
    // Zeniths from 0 to 360 already go round the whole circle at one azimuth, and the opposite
    // azimuth would be drawn over them.
    EXPECT_FALSE(arrangeCuts(beyond).cuts.at(0).joined);
}

TEST(PlotCuts, CountsAreWrittenInTheSingularForOne) {
    EXPECT_EQ(counted(1, "direction"), "1 direction");
    // Zero takes the plural, so the test is for exactly one and not for more than one.
    EXPECT_EQ(counted(0, "direction"), "0 directions");
    EXPECT_EQ(counted(73, "direction"), "73 directions");
}

}  // namespace
}  // namespace zantrix::plot

namespace zantrix::plot {
namespace {

using namespace fixture;

TEST(PlotReport, GeometryRowsThatFillTheirFirstColumnAreRead) {
    ReportBuilder b;
    b.wires({{3, 1000, -250.5, 0, 0, 1003, -250.5, 0, 0}});
    b.geometryTable({{1001, -250.5, 0, 0, 1}, {1002, -250.5, 0, 1, 0}});
    b.control(1, 1).antenna({{1, 50, 0}}).currents({{1, .01, 0}, {2, .01, 0}}).endTime();
    // Both numbers fill their nine columns, so no blank stands between them. A reader that split
    // the row at blanks would see one word here; it has to cut by columns.
    ASSERT_EQ(ReportBuilder::geometryRow({1001, -250.5, 0, 0, 1}, 1).substr(0, 18),
              "1001.0000-250.5000");
    std::istringstream in(b.text());
    const ReportContents r = readWholeReport(in);
    ASSERT_EQ(r.currents.size(), 1u);
    const Geometry& g = *r.currents[0].context.geometry;
    EXPECT_TRUE(g.ok) << g.error;
    ASSERT_EQ(g.pulses.size(), 2u);
    EXPECT_DOUBLE_EQ(g.pulses[1].x, 1002);
    EXPECT_DOUBLE_EQ(g.pulses[1].y, -250.5);
    EXPECT_EQ(g.pulses[1].endTwo, 0);
    // Pulses are numbered from 1 in the table, so the second row is pulse 2.
    EXPECT_EQ(g.pulses[1].pulse, 2);
}

TEST(PlotReport, PulseNumbersWiderThanTheirFieldsAreRead) {
    // The precise arithmetic prints a pulse number its field cannot hold in
    // the columns it needs: a geometry row's I3 number of 1002 runs to the
    // end of the record, a current row's I4 number of 10002 moves the
    // fields after it one column right.
    ReportBuilder b;
    b.wires({{3, 0, 0, 0, 0, 1, 0, 0, 0}});
    b.geometryTable({{0, 0, 0.25, 0, 1}, {0, 0, 0.5, 1, 0}});
    b.control(1, 1).antenna({{1, 50, 0}}).currents({{1, .01, 0}, {2, .02, 0.005}}).endTime();
    std::string text = b.text();
    // The rows to be changed are made again by the functions of the fixture, so they match the
    // report character for character and can be found in it.
    const std::string row = ReportBuilder::geometryRow({0, 0, 0.5, 1, 0}, 2);
    const std::string current = ReportBuilder::currentRow({2, .02, 0.005});
    // If a row were not found, replace would be called with npos and throw. The assertion gives a
    // clear failure instead.
    ASSERT_NE(text.find(row), std::string::npos);
    ASSERT_NE(text.find(current), std::string::npos);
    // The number is the last 3 characters of the row. Putting 4 in their place makes the record
    // one character longer and moves nothing else.
    text.replace(text.find(row), row.size(), row.substr(0, row.size() - 3) + "1002");
    // The first 6 characters, two blanks and a number four wide, are replaced by 7. The real and
    // imaginary parts behind them move one column to the right.
    text.replace(text.find(current), current.size(), "  10002" + current.substr(6));
    std::istringstream in(text);
    const ReportContents r = readWholeReport(in);
    ASSERT_EQ(r.currents.size(), 1u);
    const CurrentTable& t = r.currents[0];
    const Geometry& g = *t.context.geometry;
    EXPECT_TRUE(g.ok) << g.error;
    ASSERT_EQ(g.pulses.size(), 2u);
    EXPECT_EQ(g.pulses[1].pulse, 1002);
    EXPECT_DOUBLE_EQ(g.pulses[1].z, 0.5);
    ASSERT_EQ(t.rows.size(), 2u) << t.error;
    EXPECT_EQ(t.rows[1].pulse, 10002);
    // The values behind the wide number are checked as well: fields read at their usual columns
    // would be off by one.
    EXPECT_DOUBLE_EQ(t.rows[1].real, 0.02);
    EXPECT_DOUBLE_EQ(t.rows[1].imag, 0.005);
}

}  // namespace
}  // namespace zantrix::plot
