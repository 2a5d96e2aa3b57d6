/*
 * Runs the probe program as a child process, in a mode named on its command line, and judges it
 * from outside by its exit status or ending signal, its standard error and the log under its cache
 * folder. Separate processes are needed because many of the modes end in a crash. runProbe returns
 * the raw wait status, which endedBy and exitCode decode, while logText joins the log into one
 * string for searches that span lines. Each run starts in a fresh folder, so the log read
 * afterwards belongs to that run alone.
 */
#include "CoreTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <regex>
#include <string>

namespace {

using namespace CoreTestSupport;

// The status is the raw wait status of std::system and not an exit code: on Linux an exit with 1
// is stored as 256. Compare it through exitCode or endedBy.
struct ProbeRun {
    int status;
    std::string standardError;
};

// Runs the probe in `folder` (no core files), with its standard output thrown away. A probe that
// hangs is killed after a minute (timeout passes on the probe's own ending signal).
ProbeRun runProbe(const std::filesystem::path& folder, const std::string& mode) {
    // Kept beside the folder, not in it, so the folder holds only what the probe makes.
    const auto errors = folder.parent_path() / (folder.filename().string() + ".stderr");
    // exec replaces the shell with timeout, so the ending signal reaches std::system as a signal.
    // A shell that stayed to wait would turn SIGSEGV into the exit code 128 + 11 = 139, and
    // endedBy would be false.
    const std::string command = "cd " + quoted(folder.string()) + " && ulimit -c 0 && exec timeout -s KILL 60 " +
                                quoted(coreProbe().string()) + " " + mode + " >/dev/null 2>" + quoted(errors.string());
    const int status = std::system(command.c_str());
    return {status, readFile(errors)};
}

bool endedBy(int status, int signal) {
    // WTERMSIG has a meaning only once WIFSIGNALED is true, so the order matters.
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}
int exitCode(int status) {
    // Exit codes run from 0 to 255, so -1 for a process ended by a signal can't match an expected
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string logText(const std::filesystem::path& folder) {
    std::string text;
    for (const auto& line : logLines(folder / "cache"))
        text += line + "\n";
    return text;
}

TEST(Entry, NormalRunMakesTheCacheAndOneLogFileAndReturnsZero) {
    const auto folder = freshFolder("EntryReturn");
    const ProbeRun run = runProbe(folder, "return");
    EXPECT_EQ(exitCode(run.status), 0) << run.standardError;
    // Fatal on purpose: iterating over a folder that does not exist would throw.
    ASSERT_TRUE(std::filesystem::is_directory(folder / "cache" / "logs"));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "cache" / "logs"))
        files.push_back(entry.path().filename());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].string(), std::regex(R"(log_\d{8}_\d{6}\.log)"))) << files[0];
    const auto lines = logLines(folder / "cache");
    ASSERT_FALSE(lines.empty());
    // The level is padded with blanks, so the pattern fixes the column layout as well as the text
    // of the very first record.
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(\d\d:\d\d:\d\d\.\d{9} INFO      \S+:\d+ +Running on Unix/Linux)")))
        << lines[0];
}

TEST(Entry, NullWriteLogsTheTraceAndEndsBySigsegv) {
    const auto folder = freshFolder("EntryNull");
    const ProbeRun run = runProbe(folder, "null");
    EXPECT_TRUE(endedBy(run.status, SIGSEGV)) << run.status << " " << run.standardError;
    const std::string log = logText(folder);
    // Searching from the end takes the last error record, so the trace must belong to it and no
    // later error may follow.
    const auto lastRecord = log.rfind(" ERROR ");
    ASSERT_NE(lastRecord, std::string::npos) << log;
    const std::string last = log.substr(lastRecord);
    EXPECT_NE(last.find("Stack trace (most recent call last)"), std::string::npos) << log;
    // The function's name must appear, so a trace of bare addresses is not enough.
    EXPECT_NE(last.find("probeWriteThroughNull"), std::string::npos) << log;
}

// A crash inside the logger while the trace is written ends the process by that second signal,
// without a second trace and without waiting for the flush.
TEST(Entry, SignalDuringTheTraceEndsTheProcessAtOnce) {
    const auto folder = freshFolder("EntryNested");
    const ProbeRun run = runProbe(folder, "nested");
    EXPECT_TRUE(endedBy(run.status, SIGSEGV)) << run.status;
    // The first trace may still sit in the file's buffer when the process ends.
    const std::string log = logText(folder);
    const auto first = log.find("Stack trace");
    if (first != std::string::npos) {
        // The search starts one character past the first hit, so it finds only a second trace. No
        // trace at all is accepted too.
        EXPECT_EQ(log.find("Stack trace", first + 1), std::string::npos) << log;
    }
}

TEST(Entry, FailedAssertionReportsAndLeavesATrace) {
    const auto folder = freshFolder("EntryAssert");
    const ProbeRun run = runProbe(folder, "assert");
    EXPECT_TRUE(endedBy(run.status, SIGABRT)) << run.status;
    EXPECT_NE(run.standardError.find("Assertion failed: mode == \"no such mode\""), std::string::npos)
        << run.standardError;
    const std::string log = logText(folder);
    const auto assertion = log.find("Assertion failed: mode == \"no such mode\"");
    const auto trace = log.find("Stack trace (most recent call last)");
    ASSERT_NE(assertion, std::string::npos) << log;
    ASSERT_NE(trace, std::string::npos) << log;
    // Positions in the joined log stand for order in time: the message must be written before the
    // trace.
    EXPECT_LT(assertion, trace);
}

TEST(Entry, FailedRegistryCheckReachesTheLogThenTheTrace) {
    const auto folder = freshFolder("EntryEcs");
    const ProbeRun run = runProbe(folder, "ecs");
    EXPECT_TRUE(endedBy(run.status, SIGABRT)) << run.status;
    const auto lines = logLines(folder / "cache");
    // lines.size() stands for "not found", and the assertion after the loop relies on it. The loop
    // does not stop at a match, so the last one counts.
    std::size_t assertion = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(" ERROR ") != std::string::npos &&
            lines[i].find("Assertion failed: mode.empty()") != std::string::npos)
            assertion = i;
    ASSERT_LT(assertion, lines.size()) << logText(folder);
    // The find can't fail here, as the check above has already met a line with this text. The
    // trace is then looked for only behind it.
    const std::string after = logText(folder).substr(logText(folder).find("Assertion failed: mode.empty()"));
    EXPECT_NE(after.find("Stack trace (most recent call last)"), std::string::npos) << after;
}

TEST(Entry, RuntimeErrorIsAnOrderlyStopWithoutTrace) {
    const auto folder = freshFolder("EntryRuntime");
    const ProbeRun run = runProbe(folder, "runtime");
    // This failure ends by an ordinary exit with status 1 and not by a signal, and its message
    // must be the last line of the log.
    EXPECT_EQ(exitCode(run.status), 1) << run.status;
    const auto lines = logLines(folder / "cache");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" ERROR "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("Couldn't load data/ui/lock.png"), std::string::npos) << lines.back();
    EXPECT_EQ(logText(folder).find("Stack trace"), std::string::npos);
}

// The trace waits on a full log queue that never drains: the watchdog ends the report.
TEST(Entry, CrashReportThatHangsStillEndsTheProcessByItsSignal) {
    const auto folder = freshFolder("EntryStalled");
    const ProbeRun run = runProbe(folder, "stalled");
    // SIGABRT tells the watchdog apart from the timeout in runProbe, which would end the process
    // with SIGKILL after 60 seconds.
    EXPECT_TRUE(endedBy(run.status, SIGABRT)) << run.status << " " << run.standardError;
}

// The probe's window loses its own X server.
TEST(Entry, LostDisplayIsLoggedAndEndsWithStatusOne) {
    const auto folder = freshFolder("EntryLostDisplay");
    // Xvfb picks a free display and writes its number to descriptor 3, which goes to the file
    // "display". Both waiting loops allow 400 turns of 0.05 seconds, so 20 seconds each. The
    // server is killed only after the probe has printed "open" or that time is over, and the final
    // echo gives the probe's exit status as the only text of the script.
    const std::string script = "cd " + quoted(folder.string()) + R"( && ulimit -c 0
Xvfb -displayfd 3 -nolisten tcp -screen 0 320x240x24 3>display 2>xvfb.log & xvfb=$!
i=0; while [ ! -s display ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done
DISPLAY=:$(cat display) timeout -s KILL 60 )" +
                               quoted(coreProbe().string()) +
                               R"( window >out 2>err & probe=$!
i=0; while ! grep -qx open out && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done
kill $xvfb; wait $xvfb
wait $probe; echo $?)";
    const auto run = runCommand("sh -c " + quoted(script));
    // The log writes to standard output too.
    const auto out = linesOf(readFile(folder / "out"));
    // Without this line the window never opened, and the checks below would judge a failed start
    // instead of a lost display.
    ASSERT_NE(std::find(out.begin(), out.end(), "open"), out.end())
        << readFile(folder / "err") << readFile(folder / "xvfb.log");
    EXPECT_EQ(run.text, "1\n") << readFile(folder / "err");
    // Xlib's default handler for a broken connection prints a message starting with XIO, so its
    // absence shows that the program handles the loss itself.
    EXPECT_EQ(readFile(folder / "err").find("XIO"), std::string::npos) << readFile(folder / "err");
    const auto lines = logLines(folder / "cache");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" ERROR "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("Lost the connection to the X display"), std::string::npos) << lines.back();
}

// CI runs as root, so the folders are blocked by files rather than by permissions.
TEST(Entry, CacheOrLogsThatCannotBeCreatedGiveOneLineAndStatusTwo) {
    for (const std::string blocked : {"cache", "cache/logs"}) {
        SCOPED_TRACE(blocked);
        const auto folder = freshFolder("EntryBlocked");
        // A file in the place of a folder stops its creation even for root. In the second case
        // cache is a real folder and only logs is blocked.
        writeFile(folder / blocked, "not a folder");
        const ProbeRun run = runProbe(folder, "return");
        EXPECT_EQ(exitCode(run.status), 2) << run.status;
        const auto lines = linesOf(run.standardError);
        // No log file can exist yet, so standard error has to carry the message, and status 2 sets
        // this case apart from the 1 of a logged error.
        ASSERT_EQ(lines.size(), 1u) << run.standardError;
        EXPECT_TRUE(std::regex_match(lines[0], std::regex("Quellmark: .* failed: .+"))) << lines[0];
        EXPECT_EQ(run.standardError.find("Stack trace"), std::string::npos);
    }
}

} // namespace
