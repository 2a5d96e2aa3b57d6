// Compiled as a release build would be: the assertion must not depend on NDEBUG.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "Utils/Assert.hpp"

#include "Utils/Logging.hpp"

#include "LoggingTestSupport.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using namespace LoggingTestSupport;

TEST(AssertDeathTest, FailureNamesTheExpressionLogsItAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto cache = freshFolder("AssertDeath");
    EXPECT_EXIT(
        {
            Logging::init(cache);
            QM_ASSERT(1 + 1 == 3);
        },
        testing::KilledBySignal(SIGABRT), "Assertion failed: 1 \\+ 1 == 3 \\(.*AssertTest.cpp:[0-9]+, TestBody\\)");
    const auto lines = logLines(cache);
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    EXPECT_NE(last.find(" ERROR "), std::string::npos) << last;
    EXPECT_NE(last.find("Assertion failed: 1 + 1 == 3 ("), std::string::npos) << last;
}

TEST(AssertDeathTest, FailureBeforeLoggingStartsStillReportsOnStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* nothing = nullptr;
    EXPECT_EXIT(QM_ASSERT(nothing), testing::KilledBySignal(SIGABRT), "Assertion failed: nothing \\(");
}

TEST(Assert, ExpressionIsEvaluatedOnceAndWorksAsOneStatement) {
    int n = 0;
    QM_ASSERT(++n > 0);
    EXPECT_EQ(n, 1);
    bool elseTaken = false;
    if (n == 0)
        QM_ASSERT(false);
    else
        elseTaken = true;
    EXPECT_TRUE(elseTaken);
}

} // namespace
