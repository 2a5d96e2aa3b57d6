// Compiled as a release build would be: the assertion must not depend on NDEBUG.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "Utils/Assert.hpp"

#include "Utils/Logging.hpp"
#include "Utils/common.hpp"

#include "logging/LoggingTestSupport.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <csignal>
#include <string>

namespace {

using namespace logging_support;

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

// A sink that fails an assertion while a record is being written.
class AssertingSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg&) override { QM_ASSERT(!"inside the logger"); }
    void flush_() override {}
};

TEST(AssertDeathTest, FailureInsideTheLoggerReportsOnStandardErrorOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Before init the logger writes synchronously, so the second failure is on the same thread;
    // without the guard it would recurse until the stack overflows.
    EXPECT_EXIT(
        {
            logger->sinks().push_back(std::make_shared<AssertingSink>());
            QM_ASSERT(2 + 2 == 5);
        },
        testing::KilledBySignal(SIGABRT), "2 \\+ 2 == 5(.|\n)*Assertion failed: !\"inside the logger\"");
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
