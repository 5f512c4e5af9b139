/*
 * Compares three constants of a fresh model by bit pattern, because a tolerance would hide a
 * difference in the last bit.
 */
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace zantrix {
namespace {

TEST(StartUp, ConstantsHaveTheirExactBits) {
    auto model = testing::freshModel();
    EXPECT_EQ(floatBits(model->pi), 0x40490FDBu);
    EXPECT_EQ(floatBits(model->degToRad), 0x3C8EFA35u);
    EXPECT_EQ(floatBits(model->fieldConstant), 0x41EFD572u);
    EXPECT_EQ(model->loadCount, 0);
}

}  // namespace
}  // namespace zantrix
