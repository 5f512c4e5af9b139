// Every float up to the limit of the phase kernel, both signs, through the
// phase sine and cosine against the reference intrinsics, bit for bit, in 16
// shards (by the low bits of the argument). Takes minutes: one of the
// exhaustive checks, run with ctest -C Exhaustive -L exhaustive.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "tests/phase_sincos_check.h"

namespace zantrix {
namespace {

using testing::checkStrided;
using testing::Tally;

class PhaseSinCosEveryFloat : public ::testing::TestWithParam<int> {};

TEST_P(PhaseSinCosEveryFloat, MatchesTheReference) {
    const uint32_t shard = static_cast<uint32_t>(GetParam());
    const Tally tally = checkStrided(shard, 16u, 4096);
    std::printf("shard %u: %" PRIu64 " arguments, %" PRIu64 " mismatches, %" PRIu64
                " by the reference path, worst kernel error %.2f ulps\n",
                shard, tally.checked, tally.mismatches, tally.referencePath, tally.worstUlps);
    EXPECT_EQ(tally.mismatches, 0u);
    EXPECT_LT(tally.worstUlps, 8.0);
}

INSTANTIATE_TEST_SUITE_P(Shards, PhaseSinCosEveryFloat, ::testing::Range(0, 16));

}  // namespace
}  // namespace zantrix
