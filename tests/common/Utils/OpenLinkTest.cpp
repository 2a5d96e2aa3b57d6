/*
 * Checks that openLink hands an address to the program found as xdg-open without a shell acting on
 * it, without waiting for that program and without needing the caller's string afterwards. The
 * fixture writes a script of that name and changes PATH, a process-wide setting, before each test
 * body runs. Test and script then talk through files: the test creates "release", the script
 * answers with "out", and waitForOutput reads it back.
 */
#include "Utils/OpenLink.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;

// Puts a stand-in "xdg-open" first on PATH. It waits for the file "release", then writes its
// argument count and its first argument to "out".
class OpenLinkTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = build_paths::binaryDir() / "test_files" / ("OpenLink" + test);
        // An old "release" would let the script run on at once, and an old "out" would be taken
        // for its answer.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path opener = dir / "xdg-open";
        // The temporary stream closes the file at the end of this statement, before the script can
        // be started. The loop gives up after about 20 s (400 times 0.05 s), and the final rename
        // keeps a half-written "out" from being seen.
        std::ofstream(opener) << "#!/bin/sh\n"
                              << "dir='" << dir.string() << "'\n"
                              << "i=0\n"
                              << "while [ ! -e \"$dir/release\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                              << "printf '%s\\n' \"$#\" > \"$dir/out.tmp\"\n"
                              << "printf '%s' \"$1\" >> \"$dir/out.tmp\"\n"
                              << "mv \"$dir/out.tmp\" \"$dir/out\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }

    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

    // Polls for about 20 s at most; if "out" never comes the result is empty, so the caller's
    // comparison fails instead of hanging.
    std::string waitForOutput() const {
        for (int i = 0; i < 1000 && !fs::exists(dir / "out"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(dir / "out", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
    std::string oldPath;
};

TEST_F(OpenLinkTest, AddressReachesTheOpenerAsOneUninterpretedArgument) {
    const std::string d = dir.string();
    // A shell would act on these quotes, separators, substitutions and wildcards, and a touch that
    // ran would leave one of the injected files behind.
    const std::string url = "https://example.org/a b?q='x'&r=\"y\"; touch " + d + "/injected1 && touch " + d +
                            "/injected2 $(touch " + d + "/injected3) `touch " + d + "/injected4` | touch " + d +
                            "/injected5 \\ $HOME *";

    openLink(url);
    // The opener is held until released, so this runs only because openLink did not wait for it.
    EXPECT_FALSE(fs::exists(dir / "out"));
    std::ofstream(dir / "release") << "go";

    EXPECT_EQ(waitForOutput(), "1\n" + url);
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(fs::exists(dir / ("injected" + std::to_string(i)))) << i;
}

TEST_F(OpenLinkTest, CallerMayDropItsAddressAtOnce) {
    std::ofstream(dir / "release") << "go";
    {
        std::string url = "https://example.org/temporary";
        openLink(url);
        // Overwriting the string while the script may still be starting shows that its memory is
        // no longer needed.
        url.assign(200, 'x');
    }
    EXPECT_EQ(waitForOutput(), "1\nhttps://example.org/temporary");
}
} // namespace
