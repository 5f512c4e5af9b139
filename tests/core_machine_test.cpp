// What the machine says of itself: the vector features asked of the
// processor directly, and the running tasks.

#include <gtest/gtest.h>

#include "core/machine.h"

namespace zantrix {
namespace {

// The processor's own answer against the compiler's feature test (which
// the program no longer links, for its cost at start-up).
TEST(Machine, VectorFeaturesAgreeWithTheCompilersTest) {
    __builtin_cpu_init();
    EXPECT_EQ(processorHasAvx2(), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(processorHasAvx2Fma(),
              __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0);
}

TEST(Machine, TheRunningTasksIncludeTheCaller) {
    const int running = runningTaskCount();
    if (running < 0) GTEST_SKIP() << "the system does not say";
    EXPECT_GE(running, 1);
}

}  // namespace
}  // namespace zantrix
