/*
 * Exercises the wire questions of readGeometry through a scripted dialogue and checks what comes
 * out of it: the records in OUTPUT, the console text and the tables of the model. Each test joins
 * typed answers into one script, hands it to a DialogueHarness and lets readGeometry consume it in
 * the order of the questions, so one answer too many or too few shifts everything after it. The
 * expected numbers rest on one pulse count: a wire carries a pulse at each point between two of
 * its segments and one more for each connected end. Refused answers are checked by comparing a run
 * that contains them with one that does not. The tests of full or reused tables also run
 * reportGeometry and then completePulseTable before looking at the pulses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/wire_input.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::countOf;

using testing::DialogueHarness;
using testing::freshModel;

// A list-directed echo of a text and one integer: one blank, the text, then
// one blank and the value right-aligned in 12 columns.
std::string listEcho(const std::string& text, const std::string& value) {
    // The value may have at most 12 characters: the padding is an unsigned difference, which would
    // wrap to a huge length for a longer one. For "4" it is 11 blanks, which with the separating
    // blank puts 12 blanks before the digit.
    return " " + text + " " + std::string(12 - value.size(), ' ') + value;
}

// Every answer gets its own line end, the last one included, so an empty string in the list
// becomes an empty line, which is an answer too.
std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// The answers of one free wire of `segments` segments from (0, 0, 0) to
// (0, 0, 1), radius 0.001.
std::vector<std::string> freeWire(const std::string& segments) {
    // The order is that of the questions: segments, end one, its connection, end two, its
    // connection, radius. With both ends free, n segments give n - 1 pulses, so "4" stands for 3
    // pulses and "73" for 72.
    return {segments, "0,0,0", "0", "0,0,1", "0", "0.001"};
}

// Keeps the order of the parts, so a script reads from left to right as it would be typed. Single
// answers go in as a braced list beside the lists freeWire returns.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Pins the complete text of both outputs, blanks and line ends included, and then the tables. Wire
// 1 is free; wire 2 starts at the end two of wire 1 and names it with connection 1.
TEST(WireInput, EchoAndConsoleOfTwoWiresByteForByte) {
    auto model = freshModel();
    // The two scripts of coordinates differ on purpose: "0,0,0" is separated by commas and "1 0 0"
    // by blanks, and both must read alike. The first radius, "5", takes the implied decimals: 5 /
    // 100000 = 0.00005.
    DialogueHarness h(join(
        {"2", "4", "0,0,0", "0", "1,0,0", "0", "5", "4", "1 0 0", "1", "2,0,0", "0", "0.005"}));
    readGeometry(*model, h.dialogue);

    // The text is built from counted blanks so that its width can be checked by itself: 1 + 14 +
    // 17 + 12 + 1 = 45 characters.
    const std::string wiresEcho =
        " " + std::string(14, ' ') + "Number of Wires: " + std::string(12, ' ') + "2";
    EXPECT_EQ(wiresEcho.size(), 45u);
    // "5" without a decimal point is 5E-05 m, and a warning says so.
    const std::string noPointWarning =
        " Warning: wire 1: the radius \"5\" has no decimal point, so it is read with five implied "
        "decimals (a blank after its digits counting as 0) as 5E-05 m; 5 m was probably meant: "
        "type 5. (or, for 5 mm, 0.005)";
    // The order matters as much as the text: the warning about the radius comes after the
    // connection of end two and before the echo of the radius it speaks of. Wire 2, typed with a
    // point, has no such record.
    const std::vector<std::string> expected = {
        "  ",
        wiresEcho,
        " ",
        "  Wire Number   1",
        "       Number of Segments:             4",
        "       End One Coordinates (X,Y,Z):     .000000    .000000    .000000",
        "       End One Connection :            0",
        "       End Two Coordinates (X,Y,Z):    1.000000    .000000    .000000",
        "       End Two Connection :            0",
        noPointWarning,
        "       Wire Radius (Meters):   .00005",
        " ",
        "  Wire Number   2",
        "       Number of Segments:             4",
        "       End One Coordinates (X,Y,Z):    1.000000    .000000    .000000",
        "       End One Connection :            1",
        "       End Two Coordinates (X,Y,Z):    2.000000    .000000    .000000",
        "       End Two Connection :            0",
        "       Wire Radius (Meters):   .00500",
    };
    EXPECT_EQ(h.reportRecords(), expected);
    // Ties the helper to a literal line of the expected output, since later tests build their
    // expected echoes with listEcho and would otherwise depend on it unchecked.
    EXPECT_EQ(expected[4], listEcho("      Number of Segments: ", "4"));

    // The "%" is a placeholder for the wire number. A line end stands before each heading and
    // between the questions but not after "Radius : ", because what follows the radius brings its
    // own.
    const std::string oneWire =
        "\n\n Wire Number   %\nNumber of segments ? \nEnd one coordinates (X,Y,Z) : \n"
        "End one connection : \nEnd two coordinates (X,Y,Z) : \nEnd two connection : \nRadius : ";
    std::string console = " \nNumber of wires ? ";
    for (char w : {'1', '2'}) {
        std::string part = oneWire;
        part[part.find('%')] = w;
        console += part;
        if (w == '1') {
            console += '\n';
            // The console shows the same warning as OUTPUT without the leading blank of the
            // record, hence the substr(1).
            console += noPointWarning.substr(1);
        }
    }
    EXPECT_EQ(h.consoleText(), console);

    EXPECT_EQ(model->wireCount, 2);
    // Wire 1 has 4 segments and free ends, which gives 3 pulses. Wire 2 has 3 inner ones and one
    // at its joined end, which gives 4, so the sum is 7 and pulse 4 is the first of wire 2.
    EXPECT_EQ(model->pulseCount, 7);
    EXPECT_EQ(model->wireRadius(1), 0.00005f);
    EXPECT_EQ(model->wireRadius(2), 0.005f);
    EXPECT_EQ(model->pulseWire(4, 1), 1);  // the junction pulse of wire 2
    // Wire 1 takes points 1 to 5. Point 6 lies one segment of 0.25 m back from the junction at x =
    // 1, so x = 0.75.
    EXPECT_EQ(model->pointX(6), 0.75f);    // its extension point on wire 1
}

// One wire with coordinates too wide for the echo is typed with four forms of radius. The tables
// must hold the full values even where the echo shows only asterisks.
TEST(WireInput, RadiusFormsAndOverflowingEchoFields) {
    struct Case {
        const char* typed;
        float stored;
        const char* echo;
        // Single precision holds x = 10000 to about 0.001: a radius below
        // 0.1 draws the warning of coordinates too large for it.
        bool coordinateWarning;
        // Typed without a decimal point: warned before the echo.
        bool pointWarning;
    } cases[] = {
        {"5", 0.00005f, "  .00005", true, true},
        {"0.005", 0.005f, "  .00500", true, false},
        {"123456789", 123.45678f, "********", false, true},
        {"0.5E-1", 0.05f, "  .05000", true, false},
    };
    // The third radius shows the width of the field: of "123456789" only the first eight
    // characters are read, 12345678 / 100000 = 123.45678. Printed with five decimals that needs
    // nine columns where the echo has eight, so asterisks appear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto model = freshModel();
        DialogueHarness h(join({"1", "4", "10000,-1000,-999.5", "0", "0,0,-0.25", "0", c.typed}));
        readGeometry(*model, h.dialogue);
        const auto recs = h.reportRecords();
        // A point warning is written just before the radius echo and so moves that echo, and
        // whatever follows it, down by one record.
        const size_t p = c.pointWarning ? 1 : 0;
        // Without warnings there are 10 records: two up to the number of wires, a blank one, the
        // wire heading and six echoes. The radius echo is therefore at index 9, and "5", which
        // draws both warnings, gives 12 records.
        ASSERT_EQ(recs.size(), (c.coordinateWarning ? 11u : 10u) + p);
        if (c.pointWarning) {
            // The warning quotes only the eight characters that were read, so the typed text is
            // cut to the same length before comparing.
            EXPECT_EQ(
                recs[9].rfind(" Warning: wire 1: the radius \"" +
                                  std::string(c.typed).substr(0, 8) + "\" has no decimal point",
                              0),
                0u)
                << recs[9];
        }
        // The geometry warnings follow the last echo. At 10000 m neighbouring single-precision
        // numbers are 2^-10 = 0.000976563 apart; that exceeds a hundredth of the radius 0.05
        // (0.0005) but not a hundredth of 123.45678.
        if (c.coordinateWarning) {
            EXPECT_EQ(
                recs[10 + p].rfind(" Warning: wire 1 reaches a coordinate of 10000 m, where single "
                                   "precision moves a point by up to 9.76563E-04 m",
                                   0),
                0u)
                << recs[10 + p];
        }
        EXPECT_EQ(model->wireRadius(1), c.stored);
        EXPECT_EQ(recs[9 + p], std::string("       Wire Radius (Meters): ") + c.echo);
        // Coordinates too wide for their 11 columns, the stored values intact.
        EXPECT_EQ(recs[5],
                  "       End One Coordinates (X,Y,Z): " + std::string(22, '*') + "-999.500000");
        EXPECT_EQ(recs[7], "       End Two Coordinates (X,Y,Z):     .000000    .000000   -.250000");
        EXPECT_EQ(model->pointX(1), 10000.0f);
        EXPECT_EQ(model->pointY(1), -1000.0f);
    }
}

// In a list-directed read an empty place between commas leaves its variable as it was, and "/"
// ends the read and leaves the remaining ones. The dialogue must therefore carry the answers of
// one wire over to the next.
TEST(WireInput, NullAnswersKeepThePreviousValues) {
    auto model = freshModel();
    // Wire 2: the same segment count, end one (0, 0, 1) with x and y kept,
    // the connection and the whole of end two kept from wire 1.
    DialogueHarness h(
        join({"2", "4", "0,0,0", "0", "1,0,0", "0", "0.001", ",", ",,1", ",", "/", ",", "0.002"}));
    readGeometry(*model, h.dialogue);
    // Two records up to the number of wires, eight for each wire and one warning make 19. Wire 2
    // starts at index 10 with its blank record, so its number of segments is at index 12.
    const auto recs = h.reportRecords();
    // The two wires touch at (1, 0, 0) with both ends free: no junction.
    ASSERT_EQ(recs.size(), 19u);
    EXPECT_EQ(recs[18].rfind(" Warning: wires 1 and 2 come within 0 m of each other", 0), 0u);
    EXPECT_EQ(recs[12], "       Number of Segments:             4");
    EXPECT_EQ(recs[13], "       End One Coordinates (X,Y,Z):     .000000    .000000   1.000000");
    EXPECT_EQ(recs[14], "       End One Connection :            0");
    EXPECT_EQ(recs[15], "       End Two Coordinates (X,Y,Z):    1.000000    .000000    .000000");
    EXPECT_EQ(recs[16], "       End Two Connection :            0");
    // Both wires are free at both ends although they touch, so no pulse is added where they meet:
    // 3 + 3 = 6.
    EXPECT_EQ(model->pulseCount, 6);
    EXPECT_EQ(model->pointZ(6), 1.0f);  // end one of wire 2
}

// Zero is an accepted number of wires, not a refused one. It leaves just the first record and the
// echo of the count, and the console stops after the one question.
TEST(WireInput, NoWiresAsksNoWireQuestions) {
    auto model = freshModel();
    DialogueHarness h(join({"0"}));
    readGeometry(*model, h.dialogue);
    EXPECT_EQ(model->pulseCount, 0);
    EXPECT_EQ(h.reportRecords().size(), 2u);
    EXPECT_EQ(h.consoleText(), " \nNumber of wires ? ");
}

// A refused answer: its message on the console, the same question again, and
// OUTPUT exactly as if the refused answer had never been typed.
struct RefusalCase {
    const char* name;
    // The script without refusals is before + after, and it has to be a complete geometry by
    // itself, since it supplies the output the other run is compared with.
    std::vector<std::string> before;   // accepted answers before the refused ones
    std::vector<std::string> refused;  // each refused in turn
    std::vector<std::string> after;    // the accepted answer and the rest
    const char* prompt;                // the question asked again
    // Each is only the start of a refusal and may match any of them, so a case may list fewer
    // messages than refused answers when several are refused in the same words.
    std::vector<std::string> messages;
    // The pulse count both runs must end with, which shows that the refused answers left no trace
    // in the geometry.
    int pulses;
    // Answers typed again after each refused one, before the next: a
    // junction whose ends do not meet asks for the end's coordinates again,
    // then its connection.
    std::vector<std::string> retyped = {};
};

// The limits in the messages follow from the pulse count. With two wires, 2 of the 72 pulses are
// kept for the second, so the first may have 70, which a free wire reaches with 71 segments; "72"
// is refused, and 71 and then 3 segments fill the tables with 70 + 2 = 72. The ground is named by
// minus the wire's own number, which is why -1 is the ground for wire 1 but an end of wire 1 for
// wire 2.
std::vector<RefusalCase> refusalCases() {
    const std::string w2 = "wire 2";
    // The overflow cases lie close to the single-precision limit of about 3.4E38. A radius of
    // 1.9E19 has the square 3.61E38 and is refused; 1.8E19 has 3.24E38 and is taken, on a wire of
    // 1.84E19 whose square, 3.39E38, still fits. At the small end, 1E-30 squared becomes 0. In the
    // last case "1" and seven blanks read as 10000000 / 100000 = 100 m.
    return {
        {"more than 26 wires, or fewer than 0",
         {},
         {"27", "-3", "-32768"},
         concat({{"1"}, freeWire("4")}),
         "Number of wires ? ",
         {"from 0 to 26 wires: the tables hold 26 wires"},
         3},
        {"fewer than 1 segment",
         {"1"},
         {"0", "-3"},
         freeWire("4"),
         "Number of segments ? ",
         {"a wire needs at least 1 segment", "a wire needs at least 1 segment"},
         3},
        {"more segments than 72 pulses allow",
         {"1"},
         {"74"},
         freeWire("73"),
         "Number of segments ? ",
         {"wire 1 may have at most 73 segments: the structure holds at most 72 pulses"},
         72},
        {"segments leaving too few pulses for a later wire",
         {"2"},
         {"72"},
         concat({freeWire("71"), freeWire("3")}),
         "Number of segments ? ",
         {"wire 1 may have at most 71 segments: the structure holds at most 72 pulses, 2 kept for "
          "each later wire"},
         72},
        {"end one connection naming no earlier wire",
         {"1", "4", "0,0,0"},
         {"1", "-2"},
         {"-1", "0,0,1", "0", "0.001"},
         "End one connection : ",
         {"connection 1 is no wire end for wire 1: type 0 (free) or -1 (ground)",
          "connection -2 is no wire end for wire 1: type 0 (free) or -1 (ground)"},
         4},
        {"end two connection naming no earlier wire",
         concat({{"3"}, freeWire("4"), freeWire("4"), {"4", "0,0,0", "0", "0,1,0"}}),
         {"3", "-4", "-32768"},
         {"-3", "0.001"},
         "End two connection : ",
         {"connection 3 is no wire end for wire 3: type 0 (free), +k or -k for an earlier wire k "
          "from 1 to 2 or -3 (ground)",
          "connection -4 is no wire end", "connection -32768 is no wire end"},
         10},
        {"connection of wire 2",
         concat({{"2"}, freeWire("4"), {"4"}, {"0,0,0"}}),
         {"2", "-3"},
         {"-1", "0,1,0", "0", "0.001"},
         "End one connection : ",
         {"connection 2 is no wire end for wire 2: type 0 (free), +1 or -1 for wire 1 or -2 "
          "(ground)"},
         7},
        {"a wire of zero length, or too short for single precision",
         {"1", "4", "0,0,0", "0"},
         {"0,0,0", "0 0 1E-30"},
         {"0,0,1", "0", "0.001"},
         "End two coordinates (X,Y,Z) : ",
         {"wire 1 has zero length: end two must differ from end one",
          "wire 1 is too short for single precision: its squared length is 0"},
         3},
        {"a wire whose length overflows",
         {"1", "4", "0,0,0", "0"},
         {"0 0 1E20", "-3E38 0 0"},
         {"0,0,1", "0", "0.001"},
         "End two coordinates (X,Y,Z) : ",
         {"wire 1 is too long: its length overflows single precision"},
         3},
        {"a radius of zero or less",
         {"1", "4", "0,0,0", "0", "0,0,1", "0"},
         {"0", "-0.001", ""},
         {"0.001"},
         "Radius : ",
         {"the radius must be greater than 0"},
         3},
        {"a junction whose ends do not meet",
         concat({{"2"}, freeWire("4"), {"4", "0,0,1.1"}}),
         {"1", "-1"},
         {"0", "0,0,2", "0", "0.001"},
         "End one coordinates (X,Y,Z) : ",
         {"connection 1 at end one of wire 2 joins end one (0, 0, 1.1) to end two of wire 1 "
          "(0, 0, 1), 0.1 m away: the ends must meet (within a thousandth of a segment of wire 1)",
          "connection -1 at end one of wire 2 joins end one (0, 0, 1.1) to end one of wire 1 "
          "(0, 0, 0), 1.1 m away: the ends must meet (within a thousandth of a segment of wire 1); "
          "type end one again, then its connection"},
         6,
         {"0,0,1.1"}},
        {"a junction at end two a little more than a thousandth of a segment away",
         concat({{"2"}, freeWire("4"), {"4", "0,0,2", "0", "0,0,1.0003"}}),
         {"-1"},
         {"0", "0.001"},
         "End two coordinates (X,Y,Z) : ",
         {"connection -1 at end two of wire 2 joins end two (0, 0, 1.0003) to end two of wire 1 "
          "(0, 0, 1), 3.00"},
         6,
         {"0,0,1.0003"}},
        {"a junction farther away than the largest single-precision number",
         concat({{"2"}, {"4", "-3E38,0,0", "0", "-3E38,0,1", "0", "0.001"}, {"4", "3E38,0,0"}}),
         {"-1"},
         {"0", "3E38,0,1", "0", "0.001"},
         "End one coordinates (X,Y,Z) : ",
         {"connection -1 at end one of wire 2 joins end one (3E+38, 0, 0) to end one of wire 1 "
          "(-3E+38, 0, 0), 3.40282E+38 m away"},
         6,
         {"3E38,0,0"}},
        {"a ground connection at an end off the ground",
         {"1", "4", "0,0,0.1"},
         {"-1"},
         {"0", "0,0,1", "0", "0.001"},
         "End one coordinates (X,Y,Z) : ",
         {"connection -1 at end one of wire 1 joins it to its image in the ground, but that end "
          "lies at z = 0.1: a ground connection needs the end on the ground, z = 0"},
         3,
         {"0,0,0.1"}},
        {"a ground connection while a wire lies below the ground",
         concat({{"2"}, {"4", "0,0,-1", "0", "0,0,-0.5", "0", "0.001"}, {"4", "1,0,0"}}),
         {"-2"},
         {"0", "1,0,1", "0", "0.001"},
         "End one coordinates (X,Y,Z) : ",
         {"connection -2 at end one of wire 2 joins it to the ground, but end one of wire 1 lies "
          "below it at z = -1: a structure joined to the ground must lie above it"},
         6,
         {"1,0,0"}},
        {"an end below the ground of a grounded wire",
         {"1", "4", "0,0,0", "-1"},
         {"0,0,-1"},
         {"0,0,1", "0", "0.001"},
         "End two coordinates (X,Y,Z) : ",
         {"wire 1 is joined to the ground, which fills z < 0: this end, at z = -1, must lie on or "
          "above the ground"},
         4},
        {"a radius too small for single precision",
         {"1", "4", "0,0,0", "0", "0,0,1", "0"},
         {"1E-45", "1.0E-40"},
         {"0.001"},
         "Radius : ",
         {"the radius 1E-45 is too small for single precision, which holds it as 0",
          "the radius 1.0E-40 is too small for single precision: its square is 0"},
         3},
        // The wire is longer than the radius, which would be refused otherwise,
        // and its squared length still finite.
        {"a radius whose square overflows",
         {"1", "4", "0,0,0", "0", "0,0,1.84E19", "0"},
         {"9.0E37", "1.9E19"},
         {"1.8E19"},
         "Radius : ",
         {"the radius is too large: its square overflows single precision"},
         3},
        // The 100 m: "1" and seven blanks, on a dipole of 1 m.
        {"a radius larger than the whole wire",
         {"1", "4", "0,0,0", "0", "0,0,1", "0"},
         {"1.5", "1       "},
         {"0.001"},
         "Radius : ",
         {"the radius 1.5 m is larger than wire 1 itself (1 m long): the thin-wire model would "
          "give meaningless results",
          "the radius 100 m is larger than wire 1 itself (1 m long): the thin-wire model would "
          "give meaningless results; the radius \"1\" has no decimal point, so it is read with "
          "five implied decimals (a blank after its digits counting as 0) as 100 m; 1 m was "
          "probably meant: type 1."},
         3},
    };
}

// Each case is run twice, without and with its refused answers, and the two OUTPUT texts must be
// equal. The console of the second run must hold exactly one more question and one refusal per
// refused answer.
TEST(WireInput, RefusedAnswersAreAskedAgainAndNotEchoed) {
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        DialogueHarness clean(join(concat({c.before, c.after})));
        auto cleanModel = freshModel();
        try {
            readGeometry(*cleanModel, clean.dialogue);
        } catch (const RunError& error) {
            // A RunError here means that the dialogue asked for more answers than the case has,
            // for example because it accepted or refused one unexpectedly. The failure is recorded
            // and the loop goes on, so the other cases still run.
            ADD_FAILURE() << "the answers ran out at: " << error.request << "\n"
                          << clean.consoleText();
            continue;
        }

        // After a refused junction the dialogue goes back to the coordinates, so these are typed
        // again before the next connection. For the ends that do not meet, the script runs
        // "0,0,1.1", "1", "0,0,1.1", "-1", "0,0,1.1", "0".
        std::vector<std::string> answers = c.before;
        for (const std::string& r : c.refused) {
            answers.push_back(r);
            answers.insert(answers.end(), c.retyped.begin(), c.retyped.end());
        }
        DialogueHarness h(join(concat({answers, c.after})));
        auto model = freshModel();
        try {
            readGeometry(*model, h.dialogue);
        } catch (const RunError& error) {
            ADD_FAILURE() << "the answers ran out at: " << error.request << "\n" << h.consoleText();
            continue;
        }

        EXPECT_EQ(h.reportText(), clean.reportText());
        EXPECT_EQ(model->pulseCount, c.pulses);
        EXPECT_EQ(cleanModel->pulseCount, c.pulses);
        // The prompt counted is the question the dialogue returns to, which for a refused junction
        // is that of the coordinates and not that of the connection.
        EXPECT_EQ(countOf(h.consoleText(), c.prompt),
                  countOf(clean.consoleText(), c.prompt) + c.refused.size());
        EXPECT_EQ(countOf(h.consoleText(), "\n  Refused: "), c.refused.size());
        for (const std::string& m : c.messages)
            EXPECT_NE(h.consoleText().find("\n  Refused: " + m), std::string::npos) << m;
        // Every refusal line is followed directly by the question again.
        const std::string console = h.consoleText();
        for (size_t at = console.find("\n  Refused: "); at != std::string::npos;
             at = console.find("\n  Refused: ", at + 1)) {
            // Start of the line after the refusal; the search begins at + 1 because the match
            // itself begins with a line end.
            const size_t next = console.find('\n', at + 1) + 1;
            EXPECT_EQ(console.compare(next, std::string(c.prompt).size(), c.prompt), 0)
                << console.substr(at);
        }
    }
}

// A junction is taken up to a thousandth of a segment of the joined wire
// from the end it names: wire 1 has segments of 0.25 m.
TEST(WireInput, AJunctionMayMissItsEndByAThousandthOfASegment) {
    // A thousandth of 0.25 m is 0.00025 m, so an end 0.0002 m beyond or short of z = 1 is taken,
    // while the 0.0003 m among the refusal cases is not.
    for (const char* end : {"0,0,1.0002", "0,0,0.9998"}) {
        SCOPED_TRACE(end);
        DialogueHarness h(
            join(concat({{"2"}, freeWire("4"), {"4", end, "1", "0,1,1", "0", "0.001"}})));
        auto model = freshModel();
        readGeometry(*model, h.dialogue);
        EXPECT_EQ(h.consoleText().find("Refused"), std::string::npos) << h.consoleText();
        // The 4 of wire 2 includes the pulse at its joined end. That pulse has wire 1 on its first
        // side, which shows that the junction was really made and the end not merely left free.
        EXPECT_EQ(model->pulseCount, 3 + 4);
        EXPECT_EQ(model->pulseWire(4, 1), 1);
    }
}

// Fills the pulses and points to the last index in use, where a table one entry short would show.
// A free wire of n segments takes n + 1 points, so the points are 25 * 4 + 24 = 124.
TEST(WireInput, ThePointAndPulseTablesCanBeFilledToTheirLast) {
    // 25 wires of 2 pulses, then wire 26 with the 22 pulses left.
    std::vector<std::string> answers = {"26"};
    for (int w = 1; w <= 25; ++w) {
        const std::string x = std::to_string(w);
        // The wires stand 1 m apart, parallel to z, so none touches another and each keeps its 2
        // pulses from 3 segments.
        answers.insert(answers.end(), {"3", x + ",0,0", "0", x + ",0,1", "0", "0.001"});
    }
    // The 22 pulses left allow 23 segments. "24" is refused first, which shows the limit to be
    // exact, and then "23" is taken.
    answers.insert(answers.end(), {"24", "23", "0,1,0", "0", "0,1,1", "0", "0.001"});
    DialogueHarness h(join(answers));
    auto model = freshModel();
    readGeometry(*model, h.dialogue);
    reportGeometry(*model, h.dialogue);
    completePulseTable(*model);
    EXPECT_NE(h.consoleText().find("  Refused: wire 26 may have at most 23 segments"),
              std::string::npos);
    EXPECT_EQ(model->pulseCount, 72);
    EXPECT_EQ(model->pointY(124), 1.0f);  // end two of wire 26, the last point
    EXPECT_EQ(model->pointZ(124), 1.0f);
    EXPECT_EQ(model->pulseWire(72, 1), 26);
}

// A wire that would carry fewer than two pulses is typed again from its
// number of segments: OUTPUT says the wire was refused and shows its heading
// anew; its refused end-two connection is not echoed, and "/" keeps the
// earlier answers.
TEST(WireInput, ALonePulseRetypesTheWireFromItsSegments) {
    // The four wires fall short in different ways: 1 segment gives no inner pulse, 2 give one, and
    // a connected end adds one. The least number of segments named in the message is therefore 3
    // for a free wire and 2 for a wire with one connected end.
    struct Case {
        const char* segments;
        const char* c1;
        const char* c2;
        const char* message;
        bool downward;  // from z = 1 to the ground, for a ground connection at end two
    } cases[] = {
        {"1", "0", "0",
         "wire 1 would carry 0 pulses, a wire needs at least 2: give it at least 3 segments",
         false},
        {"1", "-1", "0",
         "wire 1 would carry 1 pulse, a wire needs at least 2: give it at least 2 segments", false},
        {"1", "0", "-1",
         "wire 1 would carry 1 pulse, a wire needs at least 2: give it at least 2 segments", true},
        {"2", "0", "0",
         "wire 1 would carry 1 pulse, a wire needs at least 2: give it at least 3 segments", false},
    };
    const std::string ground = "     .000000    .000000    .000000";
    const std::string top = "     .000000    .000000   1.000000";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A ground connection needs its end at z = 0, so the wire is turned over when end two is
        // the one connected.
        const char* one = c.downward ? "0,0,1" : "0,0,0";
        const char* two = c.downward ? "0,0,0" : "0,0,1";
        const std::string oneEcho =
            "       End One Coordinates (X,Y,Z):" + (c.downward ? top : ground);
        const std::string twoEcho =
            "       End Two Coordinates (X,Y,Z):" + (c.downward ? ground : top);
        // After the refusal only the segments and the radius are typed anew. The four "/" keep
        // both ends and both connections as last accepted.
        DialogueHarness h(
            join({"1", c.segments, one, c.c1, two, c.c2, "3", "/", "/", "/", "/", "0.001"}));
        auto model = freshModel();
        readGeometry(*model, h.dialogue);
        const std::string c1 = c.c1;
        const std::string c2 = c.c2;
        // The number of pulses is known only once both connections are given, and by then the
        // earlier answers are already in OUTPUT. That is why this refusal is recorded there,
        // unlike that of a single answer, and the heading is repeated.
        const std::vector<std::string> expected = {
            "  ",
            listEcho("              Number of Wires: ", "1"),
            " ",
            "  Wire Number   1",
            listEcho("      Number of Segments: ", c.segments),
            oneEcho,
            listEcho("      End One Connection :", c1),
            twoEcho,
            "  Refused: " + std::string(c.message) + "; the wire is typed again",
            " ",
            "  Wire Number   1",
            listEcho("      Number of Segments: ", "3"),
            oneEcho,
            listEcho("      End One Connection :", c1),
            twoEcho,
            listEcho("      End Two Connection :", "0"),  // "/" keeps the last accepted value
            "       Wire Radius (Meters):   .00100",
        };
        EXPECT_EQ(h.reportRecords(), expected);
        const std::string console = h.consoleText();
        // The wire heading follows the refusal directly: the number of wires is not asked again.
        EXPECT_NE(console.find("End two connection : \n  Refused: " + std::string(c.message) +
                               "\n\n Wire Number   1\nNumber of segments ? "),
                  std::string::npos)
            << console;
        // Three segments give 2 pulses, and a third where end one is on the ground. The ground
        // connection at end two was part of the refused answer and is not kept, so that wire ends
        // free with 2.
        EXPECT_EQ(model->pulseCount, c1 == "0" ? 2 : 3);
    }
}

// The smallest wire that can be built: no point between segments, but one pulse for each connected
// end, which meets the minimum of 2.
TEST(WireInput, OneSegmentWithBothEndsConnectedIsTaken) {
    // Both ends on the ground, each joined to the wire's image.
    DialogueHarness h(join({"1", "1", "0,0,0", "-1", "1,0,0", "-1", "0.001"}));
    auto model = freshModel();
    readGeometry(*model, h.dialogue);
    EXPECT_EQ(h.consoleText().find("Refused"), std::string::npos);
    EXPECT_EQ(model->pulseCount, 2);
}

// The limit checked when the segments are typed assumes free ends, 73 - 1 = 72 pulses. The ground
// connection raises this to 73, which shows only after end two, so the whole wire is typed again;
// 72 segments with it give 71 + 1 = 72.
TEST(WireInput, TooManyPulsesRetypesTheWireFromItsSegments) {
    // 73 segments fit with both ends free; a connected end one makes 73 pulses.
    DialogueHarness h(
        join({"1", "73", "0,0,0", "-1", "0,0,1", "0", "72", "/", "/", "/", "/", "0.001"}));
    auto model = freshModel();
    readGeometry(*model, h.dialogue);
    reportGeometry(*model, h.dialogue);
    completePulseTable(*model);
    EXPECT_NE(
        h.consoleText().find("End two connection : \n  Refused: wire 1 would carry 73 pulses, "
                             "only 72 are left (the structure holds at most 72 pulses): give "
                             "it at most 72 segments\n\n Wire Number   1\nNumber of segments ? "),
        std::string::npos);
    // The heading is written for both attempts, but the connection of end two only for the
    // accepted one.
    EXPECT_EQ(countOf(h.reportText(), "End Two Connection"), 1u);
    EXPECT_EQ(countOf(h.reportText(), "Wire Number   1"), 2u);
    EXPECT_EQ(model->pulseCount, 72);
    // At a ground connection the first side of the pulse holds the wire's own number with a minus
    // sign.
    EXPECT_EQ(model->pulseWire(1, 1), -1);
    // The connected end one has an extension point before it, so end one is point 2 and end two,
    // 72 segments on, is point 74.
    EXPECT_EQ(model->pointZ(2 + 72), 1.0f);  // end two is the wire's last point
}

// Two geometries are read into the same model from one script. The first is larger than the second
// in wires, pulses and points, so whatever the second reading failed to clear would still stand in
// the entries it does not fill.
TEST(WireInput, ChangeGeometryLeavesNothingOfTheEarlierWires) {
    auto model = freshModel();
    DialogueHarness h(join(concat(
        {{"2", "4", "0,0,0", "0", "1,0,0", "0", "0.001", "4", "1,0,0", "1", "2,0,0", "-2", "0.002"},
         {"1"},
         freeWire("10")})));
    readGeometry(*model, h.dialogue);
    reportGeometry(*model, h.dialogue);
    completePulseTable(*model);
    // 3 pulses for the free wire 1, and 3 + 2 = 5 for wire 2, which is joined to wire 1 at one end
    // and to the ground at the other.
    ASSERT_EQ(model->pulseCount, 8);
    // The harness gathers the records of both geometries, so the count so far is needed to tell
    // those of the second apart.
    const size_t firstGeometry = h.reportRecords().size();

    readGeometry(*model, h.dialogue);
    reportGeometry(*model, h.dialogue);
    completePulseTable(*model);
    EXPECT_EQ(model->wireCount, 1);
    EXPECT_EQ(model->pulseCount, 9);
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(model->pulseWire(i, 1), 1) << i;
        EXPECT_EQ(model->pulseWire(i, 2), 1) << i;
    }
    // Entries past the ninth pulse must be zero, including any written for the first geometry.
    for (int i = 10; i <= kMaxPulses; ++i) {
        EXPECT_EQ(model->pulseWire(i, 1), 0) << i;
        EXPECT_EQ(model->pulseWire(i, 2), 0) << i;
    }
    // Ten segments with free ends use points 1 to 11; from 12 on the table must be zero.
    for (int p = 12; p <= kMaxPoints; ++p) {
        EXPECT_EQ(model->pointX(p), 0.0f) << p;
        EXPECT_EQ(model->pointZ(p), 0.0f) << p;
    }
    EXPECT_EQ(model->wireRadius(2), 0.0f);
    EXPECT_EQ(model->segmentLength(2), 0.0f);
    EXPECT_EQ(model->wireDirX(2), 0.0f);
    // The second table has the nine rows of the one free wire.
    const auto recs = h.reportRecords();
    const size_t secondGeometry = recs.size() - firstGeometry;
    // Ten records of the wire dialogue, seven that come before the rows of the table, and nine
    // rows.
    EXPECT_EQ(secondGeometry, 10u + 7u + 9u);
    // Pulse 9 lies between the ninth and tenth segments of 0.1 m, so at z = 0.9.
    EXPECT_EQ(recs.back(), "    .0000    .0000    .9000       .0010         1      0       9");
}

}  // namespace
}  // namespace zantrix
