/*
 * Checks the date and time stamps against a fixed clock, so the expected texts do not depend on
 * when the tests run. The two text functions are tested on their own first; then stampStart is run
 * to see that it stores both texts in the model and writes them to report and console in the right
 * order.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "setup/time_stamps.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::fixedClock;

// Copies the trailing blanks too, so the comparisons also check the padding to ten characters.
std::string text(const Text10& t) { return std::string(t.begin(), t.end()); }

TEST(TimeStamps, DateAndTimeTextsAreTenCharacters) {
    struct Case {
        LocalTime at;
        const char* date;
        const char* time;
    };
    // Years keep two digits, so 2005 gives 05 and 2000 gives 00.
    const Case cases[] = {
        {{2024, 12, 19, 0, 0, 0}, "12-19-24  ", "00:00:00  "},
        {{2024, 12, 18, 23, 59, 59}, "12-18-24  ", "23:59:59  "},
        {{2000, 1, 1, 9, 5, 3}, "01-01-00  ", "09:05:03  "},
        {{2005, 7, 4, 12, 30, 7}, "07-04-05  ", "12:30:07  "},
        {{1999, 10, 31, 10, 10, 10}, "10-31-99  ", "10:10:10  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(text(systemDateText(fixedClock(c.at))), c.date);
        EXPECT_EQ(text(systemTimeText(fixedClock(c.at))), c.time);
    }
}

// The stamp lines go to the report file first, then to the console: console
// and report share one stream here, so their order shows.
TEST(TimeStamps, StartStampWritesEachLineToTheReportFirst) {
    std::ostringstream out;
    std::istringstream in;
    Console console(out, false);
    Report report(out);
    AnswerReader answers(in, console);
    Dialogue dialogue{console, report, answers, fixedClock()};
    auto model = testing::freshModel();

    stampStart(*model, dialogue);

    // Report lines start with a blank and end in CR LF; console lines have neither, which tells
    // the two apart in the shared stream.
    EXPECT_EQ(out.str(),
              " Date = 12-19-24  \r\n"
              "Date = 12-19-24  \n"
              " Start Time = 09:05:03  \r\n"
              "Start Time = 09:05:03  \n");
    EXPECT_EQ(text(model->dateText), "12-19-24  ");
    EXPECT_EQ(text(model->timeText), "09:05:03  ");
}

}  // namespace
}  // namespace zantrix
