// Whole runs compared byte for byte with stored transcripts and reports.
//
// Each case NAME has the answers NAME.in (in tests/golden, or for the
// examples in examples/), the console transcript tests/golden/NAME.console
// and the report tests/golden/NAME.OUTPUT, for a run with the
// clock stopped at 12-19-24 09:05:03. The stored files were checked against
// the rules of every line they hold; a difference is a fault to explain, not
// a file to replace. Set ZANTRIX_WRITE_GOLDEN=1 to write the files of a new
// case (they then need the same reading before they are committed).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/program_runs.h"

namespace zantrix {
namespace {

std::string goldenPath(const std::string& name) {
    return std::string(ZANTRIX_SOURCE_DIR) + "/tests/golden/" + name;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesTheStoredTranscriptAndReport) {
    const std::string name = GetParam();
    std::string answers = testing::readWholeFile(goldenPath(name + ".in"));
    if (answers.empty()) answers = testing::exampleAnswers(name + ".in");
    ASSERT_FALSE(answers.empty());
    const testing::ProgramRun run = testing::runInProcess(answers);
    if (std::getenv("ZANTRIX_WRITE_GOLDEN") != nullptr) {
        std::ofstream(goldenPath(name + ".console"), std::ios::binary) << run.console;
        std::ofstream(goldenPath(name + ".OUTPUT"), std::ios::binary) << run.report;
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, testing::readWholeFile(goldenPath(name + ".console")));
    EXPECT_EQ(run.report, testing::readWholeFile(goldenPath(name + ".OUTPUT")));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRun,
                         ::testing::Values("zero_wires", "dipole", "monopole", "beam", "loop",
                                           "loaded_dipole", "scatterer", "changes",
                                           "scatterer_ground"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return param.param;
                         });

}  // namespace
}  // namespace zantrix
