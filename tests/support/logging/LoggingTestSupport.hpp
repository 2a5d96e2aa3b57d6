#pragma once

// Small file helpers shared by the logging and assertion tests.

#include "Utils/BuildPaths.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace logging_support {

// An empty folder under the build folder, named for one test.
inline std::filesystem::path freshFolder(const std::string& name) {
    const auto dir = build_paths::binaryDir() / "test-tmp" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The lines of the only log file under <cache>/logs (empty when there is not exactly one).
inline std::vector<std::string> logLines(const std::filesystem::path& cache) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(cache / "logs"))
        files.push_back(entry.path());
    return files.size() == 1 ? linesOf(readFile(files.front())) : std::vector<std::string>{};
}

} // namespace logging_support
