/*
 * Exercises the life of the process-wide logger: file naming, start, line layout, order across
 * threads, capture in memory, shutdown, and the fate of queued records on a crash or exit. The
 * logger is shared state, so a test that starts it in this process also stops it, through
 * ShutdownAtEnd or by hand. Records are written by a back-end thread, so a flush, a shutdown or
 * the end of the child process has to come before the log file is read. Capturing standard output
 * keeps the logger's lines out of the test report.
 */
#include "Utils/Logging.hpp"

#include "Utils/common.hpp"

#include "logging/LoggingTestSupport.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace logging_support;

// Stops the logger a test started, so later tests in the same process start from nothing.
struct ShutdownAtEnd {
    // As a destructor this also runs when a failed ASSERT_ leaves the test early, which a call at
    // the end of the body would not.
    ~ShutdownAtEnd() { Logging::shutdown(); }
};

TEST(Logging, FileNameOfTheStartTime) {
    const struct {
        int year, month, day, hour, minute, second;
        const char* expected;
    } cases[] = {
        {2024, 1, 31, 14, 25, 30, "log_20240131_142530.log"},
        {1999, 12, 1, 0, 0, 0, "log_19991201_000000.log"},
        {2031, 7, 9, 23, 59, 59, "log_20310709_235959.log"},
    };
    for (const auto& c : cases) {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so January 2024 is tm_year 124 and
        // tm_mon 0.
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(Logging::logFileName(t), c.expected);
    }
}

TEST(Logging, LinesHaveTheFieldsAndWidthsOnBothOutputs) {
    const auto cache = freshFolder("LoggingFormat") / "nested" / "cache";
    // A file of the same name from an earlier run in this second (or the next) is replaced.
    const std::time_t now = std::time(nullptr);
    // An ofstream creates no folders, so the planted files below need this one to exist first.
    std::filesystem::create_directories(cache / "logs");
    for (std::time_t t = now; t <= now + 2; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        std::ofstream(cache / "logs" / Logging::logFileName(local)) << "old run\n";
    }

    testing::internal::CaptureStdout();
    ShutdownAtEnd stop;
    const auto file = Logging::init(cache);
    EXPECT_EQ(file.parent_path(), cache / "logs");
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(log_\d{8}_\d{6}\.log)")));

    // The level fills ten columns, and file:line is padded to twelve plus a blank: "a.cpp:7" gets
    // six blanks, "b.cpp:123456" gets one. A longer location pushes the message to the right
    // instead of being cut. Folders are dropped from the file name.
    const struct {
        spdlog::level::level_enum level;
        const char* file;
        int line;
        std::string message;
        std::string expectedTail; // the line after the time and its blank
    } cases[] = {
        {spdlog::level::info, "game/src/Core/main.cpp", 42, "Running on Unix/Linux",
         "INFO      main.cpp:42  Running on Unix/Linux"},
        {spdlog::level::warn, "/abs/LanguageManager.cpp", 61, "\"Play\" not translated",
         "WARNING   LanguageManager.cpp:61 \"Play\" not translated"},
        {spdlog::level::debug, "a.cpp", 7, "x", "DEBUG     a.cpp:7      x"},
        {spdlog::level::err, "b.cpp", 123456, "Error: {}", "ERROR     b.cpp:123456 Error: {}"},
        {spdlog::level::info, "c.cpp", 1, "bytes \xff\xfe kept", "INFO      c.cpp:1      bytes \xff\xfe kept"},
        {spdlog::level::info, "d.cpp", 2, std::string(5000, 'L'), "INFO      d.cpp:2      " + std::string(5000, 'L')},
    };
    // The message is passed as an argument, not as the format, so the braces in "Error: {}" come
    // out unchanged.
    for (const auto& c : cases)
        logger->log(spdlog::source_loc{c.file, c.line, "f"}, c.level, "{}", c.message);
    LOG_TRACE_L3(logger, "trace record {}", 1);
    LOG_ERROR(logger, "Stack trace:\n{}", "frame 1\nframe 2");
    // Gives the line of the LOG_ERROR just above, so nothing may be put between the two.
    const int macroLine = __LINE__ - 1;
    ASSERT_TRUE(Logging::flush());
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string text = readFile(file);
    EXPECT_EQ(text.find("old run"), std::string::npos);
    EXPECT_EQ(text.find("trace record"), std::string::npos) << "trace is below Debug";
    EXPECT_EQ(out, text) << "standard output gets the same lines";

    const auto lines = linesOf(text);
    // The stack trace record takes three lines and the trace record none, so six cases make nine
    // lines.
    ASSERT_EQ(lines.size(), std::size(cases) + 3) << "the multi-line record adds its own line breaks only";
    const std::regex shape(R"(^\d{2}:\d{2}:\d{2}\.\d{9} (TRACE_L3|DEBUG|INFO|WARNING|ERROR) +\S+:\d+ +.*$)");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
        // The time varies, so only what follows it is compared: eight characters of HH:MM:SS, a
        // dot, nine digits and a blank make 19. The size check keeps substr() from throwing on a
        // short line.
        ASSERT_GE(lines[i].size(), 19u);
        EXPECT_EQ(lines[i].substr(19), cases[i].expectedTail);
    }
    EXPECT_EQ(lines[std::size(cases)].substr(19),
              "ERROR     LoggingTest.cpp:" + std::to_string(macroLine) + " Stack trace:");
    EXPECT_EQ(lines[std::size(cases) + 1], "frame 1");
    EXPECT_EQ(lines[std::size(cases) + 2], "frame 2");
}

TEST(Logging, InitFailureNamesThePath) {
    const auto dir = freshFolder("LoggingInitFailure");
    // A plain file with the folder's name makes it impossible to create "logs" below it, which
    // forces init() to fail.
    std::ofstream(dir / "cache") << "a file where the folder should be";
    try {
        Logging::init(dir / "cache");
        // Reached only if init() wrongly succeeds; the logger is stopped before FAIL() returns, so
        // later tests don't inherit it.
        Logging::shutdown();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "cache" / "logs").string()), std::string::npos) << e.what();
    }
    // The process-wide logger is untouched and still harmless.
    LOG_ERROR(logger, "after a failed init {}", 1);
    EXPECT_TRUE(Logging::flush());
}

TEST(Logging, RecordsOfConcurrentThreadsAllArriveInTheirOrder) {
    const auto cache = freshFolder("LoggingThreads");
    ShutdownAtEnd stop;
    testing::internal::CaptureStdout();
    const auto file = Logging::init(cache);
    constexpr int threads = 4;
    constexpr int perThread = 10'000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                LOG_INFO(logger, "thread {} record {}", t, i);
        });
    // All workers must be joined before the flush, so that it covers their last records too.
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(Logging::flush());
    testing::internal::GetCapturedStdout();

    // next[t] is the record number expected next from thread t. Threads may interleave freely, but
    // a lost, repeated or swapped record within one thread breaks the match.
    std::vector<int> next(threads, 0);
    // One digit is matched for the thread, so the thread count can't go above ten without changing
    // this pattern.
    const std::regex record(R"(thread (\d) record (\d+)$)");
    int total = 0;
    for (const std::string& line : linesOf(readFile(file))) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, record)) << line;
        const int t = std::stoi(m[1]);
        ASSERT_EQ(std::stoi(m[2]), next[t]) << "thread " << t << " out of order";
        ++next[t];
        ++total;
    }
    EXPECT_EQ(total, threads * perThread);
}

TEST(Logging, CaptureSeesRecordsOfOtherThreadsBeforeAndAfterInit) {
    {
        // No init() has run in this test yet: a capture works without a started logger. Its scope
        // ends before the second half, so the two captures never overlap.
        Logging::Capture capture;
        std::thread([] { LOG_ERROR(logger, "Error: no arg"); }).join();
        EXPECT_TRUE(capture.contains(Logging::Level::Error, "Error: no arg"));
        EXPECT_FALSE(capture.contains(Logging::Level::Warning, "Error: no arg"));
    }
    const auto cache = freshFolder("LoggingCapture");
    ShutdownAtEnd stop;
    testing::internal::CaptureStdout();
    Logging::init(cache);
    Logging::Capture capture;
    std::thread([] { LOG_ERROR(logger, "Error: {}", "not_enough_money"); }).join();
    LOG_TRACE_L3(logger, "below the level");
    const auto records = capture.records();
    testing::internal::GetCapturedStdout();
    // The trace record is below the level and must not reach the capture either, which leaves just
    // the error.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].message, "Error: not_enough_money");
    EXPECT_EQ(records[0].file, "LoggingTest.cpp");
}

TEST(Logging, AfterShutdownRecordsAreDroppedButStillCaptured) {
    const auto cache = freshFolder("LoggingAfterShutdown");
    testing::internal::CaptureStdout();
    Logging::init(cache);
    LOG_INFO(logger, "kept {}", 1);
    Logging::shutdown();
    Logging::Capture capture;
    LOG_INFO(logger, "dropped {}", 2);
    // With the logger stopped there is nothing to wait for, so flush() reports success; the second
    // shutdown() must be harmless as well.
    EXPECT_TRUE(Logging::flush());
    Logging::shutdown();
    testing::internal::GetCapturedStdout();
    const auto lines = logLines(cache);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("kept 1"), std::string::npos);
    EXPECT_TRUE(capture.contains(Logging::Level::Info, "dropped 2"));
}

// A sink that flushes from inside the back end, as a crash inside a sink would.
class FlushingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Atomic because the back-end thread writes these while the test thread reads them.
    std::atomic<int> calls{0};
    std::atomic<bool> anyWaitSucceeded{false};

protected:
    void sink_it_(const spdlog::details::log_msg&) override {
        // Waiting on itself would hang far beyond the test's time-out.
        anyWaitSucceeded = anyWaitSucceeded || Logging::flush(std::chrono::minutes(10));
        ++calls;
    }
    void flush_() override {}
};

TEST(Logging, FlushOnTheBackEndThreadDoesNotWaitOnItself) {
    const auto cache = freshFolder("LoggingBackEndFlush");
    ShutdownAtEnd stop;
    testing::internal::CaptureStdout();
    Logging::init(cache);
    auto sink = std::make_shared<FlushingSink>();
    // Added before the first record is logged, since the back-end thread goes through this list
    // when it writes.
    logger->sinks().push_back(sink);
    LOG_ERROR(logger, "inside a sink {}", 1);
    EXPECT_TRUE(Logging::flush());
    testing::internal::GetCapturedStdout();
    // The outer flush, from the test thread, succeeds. The one inside the sink runs on the
    // back-end thread and must return false at once instead of waiting its ten minutes.
    EXPECT_EQ(sink->calls.load(), 1);
    EXPECT_FALSE(sink->anyWaitSucceeded.load());
}

TEST(Logging, ArgumentsBelowTheLevelAreNotEvaluated) {
    int evaluated = 0;
    // Counts its own calls, which shows that the macro tests the level before it evaluates the
    // arguments. A log argument must therefore carry no side effect the program needs.
    auto costly = [&] { return ++evaluated; };
    LOG_TRACE_L3(logger, "value {}", costly());
    EXPECT_EQ(evaluated, 0);
    LOG_DEBUG(logger, "value {}", costly());
    EXPECT_EQ(evaluated, 1);
}

// The flush has to come before the signal is raised again, because the default action ends the
// process with no clean-up. Restoring SIG_DFL first keeps raise() from entering this handler
// again, and lets the parent see a real death by SIGSEGV.
void crashHandler(int signal) {
    LOG_ERROR(logger, "{}", "crash record from the handler");
    Logging::flush();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

TEST(LoggingDeathTest, SignalHandlerRecordIsTheLastLine) {
    // This style starts the test program anew for the child instead of only forking. The child
    // runs the test from its top, so freshFolder() is called there too and must stay ahead of the
    // statement that writes records.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto cache = freshFolder("LoggingSignal");
    EXPECT_EXIT(
        {
            Logging::init(cache);
            std::signal(SIGSEGV, crashHandler);
            for (int i = 0; i < 1000; ++i)
                LOG_INFO(logger, "before the crash {}", i);
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const auto lines = logLines(cache);
    // The 1000 records logged before the signal plus the one from the handler.
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_NE(lines.back().find("ERROR     LoggingTest.cpp:"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(" crash record from the handler"), std::string::npos) << lines.back();
}

TEST(LoggingDeathTest, ExitKeepsEveryQueuedRecord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto cache = freshFolder("LoggingExit");
    EXPECT_EXIT(
        {
            Logging::init(cache);
            for (int i = 0; i < 10'000; ++i)
                LOG_INFO(logger, "record {}", i);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    const auto lines = logLines(cache);
    ASSERT_EQ(lines.size(), 10'000u);
    EXPECT_NE(lines.back().find("record 9999"), std::string::npos);
}

} // namespace
