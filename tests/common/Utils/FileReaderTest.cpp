/*
 * Checks FileReader::readBinary against real files on disk: the bytes it returns and the log
 * records it leaves. Each test builds its own folder under the binary directory, and opens a
 * Logging::Capture just before the read when the records matter. messages() then reduces that
 * capture to "LEVEL text" strings, so one vector comparison covers level, wording, count and
 * order.
 */
#include "Utils/FileReader.hpp"

#include "Utils/Logging.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Wipes the folder first, so files from an earlier run can't leak in. Names must differ between
// tests, or one would delete the other's files.
fs::path freshFolder(const std::string& name) {
    const fs::path dir = build_paths::binaryDir() / "test_files" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

fs::path writeFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream dies at the end of this statement, which flushes and closes the file
    // before a reader gets the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<std::string> messages(const Logging::Capture& capture) {
    std::vector<std::string> out;
    for (const Logging::Record& r : capture.records()) {
        // Records from other source files are skipped, so unrelated logging can't upset the exact
        // comparisons.
        if (r.file == "FileReader.cpp")
            out.push_back(std::string(Logging::levelName(r.level)) + " " + r.message);
    }
    return out;
}

TEST(FileReader, ReadsEveryByteAndLogsTheSize) {
    const fs::path dir = freshFolder("FileReaderBytes");
    // The length 3 is needed: from the literal alone the string would end at the zero byte and
    // hold just "a".
    const fs::path file = writeFile(dir / "three.bin", std::string("a\0\n", 3));
    Logging::Capture capture;
    const std::vector<unsigned char> bytes = FileReader::readBinary(file, false);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{'a', 0, '\n'}));
    EXPECT_EQ(messages(capture), (std::vector<std::string>{"DEBUG Reading " + file.string(), "DEBUG Read 3 bytes"}));
}

TEST(FileReader, StorageFlagReadsTheSameBytes) {
    const fs::path dir = freshFolder("FileReaderFlag");
    std::string content;
    for (int i = 0; i < 70000; ++i)
        content.push_back(static_cast<char>(i * 7 % 256));
    const fs::path file = writeFile(dir / "big.bin", content);
    const std::vector<unsigned char> internal = FileReader::readBinary(file, true);
    EXPECT_EQ(internal, FileReader::readBinary(file, false));
    EXPECT_EQ(internal, std::vector<unsigned char>(content.begin(), content.end()));
}

TEST(FileReader, EmptyFileGivesNoBytes) {
    const fs::path file = writeFile(freshFolder("FileReaderEmpty") / "empty", "");
    Logging::Capture capture;
    EXPECT_TRUE(FileReader::readBinary(file, true).empty());
    EXPECT_EQ(messages(capture), (std::vector<std::string>{"DEBUG Reading " + file.string(), "DEBUG Read 0 bytes"}));
}

TEST(FileReader, UnreadablePathGivesEmptyResultAndAnError) {
    const fs::path dir = freshFolder("FileReaderMissing");
    // The second path is the folder itself: it exists, yet must be reported like the absent file.
    for (const fs::path& path : {dir / "absent.json", dir}) {
        Logging::Capture capture;
        EXPECT_TRUE(FileReader::readBinary(path, false).empty()) << path;
        EXPECT_EQ(messages(capture), (std::vector<std::string>{"DEBUG Reading " + path.string(),
                                                               "ERROR Can't open file " + path.string()}));
    }
}
} // namespace
