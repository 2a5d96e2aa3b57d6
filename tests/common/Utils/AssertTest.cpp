#include "Utils/Assert.hpp"

#include <gtest/gtest.h>

TEST(AssertDeathTest, FailureNamesTheExpressionAndAborts) {
    int value = 2;
    EXPECT_DEATH(QM_ASSERT(value == 3), "Assertion failed: value == 3 \\(.*AssertTest.cpp:[0-9]+");
}

TEST(Assert, HoldingExpressionIsEvaluatedOnce) {
    int calls = 0;
    QM_ASSERT(++calls == 1);
    EXPECT_EQ(calls, 1);
}
