/*
 * Writes images, GIFs and sounds through FileSink into a temporary folder and checks what is left
 * on disk, both after success and after failure. A finished file appears under its final name, and
 * a failed write raises WriteError without leaving a final or temporary file in the target folder.
 * The last test covers runProcess, the helper that starts programs and returns their exit status
 * and error output.
 */
#include "assetgen/AssetSink.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// Gives each test an empty folder of its own and removes it afterwards.
class FileSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder; a
        // leftover from an earlier process with the same id is deleted first.
        m_dir = fs::temp_directory_path() / ("assetgen_sink_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The folder must be writable again before its contents can be deleted. Most tests never
        // create it, and the error code absorbs that instead of throwing.
        fs::permissions(m_dir / "locked", fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }
    // Paths are relative and sorted, because directory iteration has no defined order and the
    // tests compare whole lists.
    static std::vector<std::string> files(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file())
                out.push_back(fs::relative(e.path(), dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path m_dir;
};

sf::Image tinyImage() {
    sf::Image image;
    image.create(4, 3, sf::Color(10, 20, 30, 255));
    return image;
}

TEST_F(FileSinkTest, WritesEachKindUnderItsFinalNameOnly) {
    FileSink sink(m_dir / "data", m_dir / "work", "lame");
    sink.writeImage("ui/lock.png", tinyImage());
    sink.writeGif("ui/a.gif", {2, 2, {{1, 2, 3}}, {std::vector<std::uint8_t>(4, 0)}, {10}});
    sink.writeSound("sounds/a.flac", {44100, 1, std::vector<std::int16_t>(441, 1000)});
    // Comparing the whole list also proves that no temporary file stays behind.
    EXPECT_EQ(files(m_dir / "data"), (std::vector<std::string>{"sounds/a.flac", "ui/a.gif", "ui/lock.png"}));
    sf::Image back;
    ASSERT_TRUE(back.loadFromFile((m_dir / "data/ui/lock.png").string()));
    EXPECT_EQ(back.getSize(), sf::Vector2u(4, 3));
    EXPECT_EQ(back.getPixel(1, 1), sf::Color(10, 20, 30, 255));
}

TEST_F(FileSinkTest, ReplacesAnExistingFile) {
    // The target is the test folder itself, so the picture must take the place of the text file
    // written next.
    FileSink sink(m_dir, m_dir / "work", "lame");
    { std::ofstream(m_dir / "old.png") << "not a picture"; }
    sink.writeImage("old.png", tinyImage());
    sf::Image back;
    EXPECT_TRUE(back.loadFromFile((m_dir / "old.png").string()));
}

TEST_F(FileSinkTest, UnwritableFolderIsReportedWithItsPathAndReason) {
    // A folder without write permission; root ignores permissions, so it gets the read-only /sys.
    fs::path folder = "/sys";
    if (::geteuid() != 0) {
        folder = m_dir / "locked";
        fs::create_directories(folder);
        // Read and execute still allow the folder to be entered and looked up, but no file can be
        // created in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    FileSink sink(folder, m_dir / "work", "lame");
    try {
        sink.writeImage("lock.png", tinyImage());
        FAIL() << "write succeeded";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write " + (folder / "lock.png").string() + ": Permission denied"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(folder / "lock.png"));
    EXPECT_FALSE(fs::exists(folder / "lock.tmp.png"));
}

TEST_F(FileSinkTest, PathBlockedByAFileIsReported) {
    { std::ofstream(m_dir / "ui") << "a file where a folder should be"; }
    FileSink sink(m_dir, m_dir / "work", "lame");
    EXPECT_THROW(sink.writeImage("ui/lock.png", tinyImage()), WriteError);
    // The blocking file is still there, and nothing was added beside it.
    EXPECT_EQ(files(m_dir), std::vector<std::string>{"ui"});
}

TEST_F(FileSinkTest, FailingEncoderLeavesNoFinalFileAndNamesTheExitStatus) {
    // "false" stands in for a lame that fails: exit status 1.
    FileSink sink(m_dir / "data", m_dir / "work", "false");
    try {
        // 4410 samples at 44100 Hz are a tenth of a second, enough to reach the encoder.
        sink.writeSound("sounds/beep.mp3", {44100, 1, std::vector<std::int16_t>(4410, 500)});
        FAIL() << "encoding succeeded";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find("sounds/beep.mp3 with exit status 1"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(m_dir / "data/sounds/beep.mp3"));
    EXPECT_FALSE(fs::exists(m_dir / "data/sounds/beep.tmp.mp3"));
    EXPECT_TRUE(fs::exists(m_dir / "work/wav/beep.wav")); // the WAV stays in the work folder only
}

TEST(RunProcess, ReportsExitStatusErrorsAndMissingPrograms) {
    EXPECT_EQ(runProcess({"true"}).status, 0);
    EXPECT_EQ(runProcess({"false"}).status, 1);
    // ls starts normally and then fails, so its complaint about the path must arrive through
    // errorOutput.
    const ProcessResult listing = runProcess({"ls", "/no/such/folder/here"});
    EXPECT_NE(listing.status, 0);
    EXPECT_NE(listing.errorOutput.find("/no/such/folder/here"), std::string::npos);
    const ProcessResult missing = runProcess({"/no/such/program"});
    // A program that cannot be started gives -1, which sets it apart from one that ran and
    // returned a failing exit status.
    EXPECT_EQ(missing.status, -1);
    EXPECT_NE(missing.errorOutput.find("cannot start /no/such/program"), std::string::npos);
}

} // namespace
} // namespace assetgen
