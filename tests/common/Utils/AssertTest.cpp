// Compiled as a release build would be: the assertion must not depend on NDEBUG.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "Utils/Assert.hpp"

#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path freshFolder(const std::string& name) {
    const auto dir = std::filesystem::path(QM_BINARY_DIR) / "test-tmp" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string lastLineOfLog(const std::filesystem::path& cache) {
    std::string last;
    for (const auto& entry : std::filesystem::directory_iterator(cache / "logs")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            last = line;
    }
    return last;
}

TEST(AssertDeathTest, FailureNamesTheExpressionLogsItAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto cache = freshFolder("AssertDeath");
    EXPECT_EXIT(
        {
            Logging::init(cache);
            QM_ASSERT(1 + 1 == 3);
        },
        testing::KilledBySignal(SIGABRT), "Assertion failed: 1 \\+ 1 == 3 \\(.*AssertTest.cpp:[0-9]+, TestBody\\)");
    const std::string last = lastLineOfLog(cache);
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
