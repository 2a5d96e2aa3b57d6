#pragma once

// Folders, files and child processes for the core service tests.

#include "logging/LoggingTestSupport.hpp"
#include "Utils/BuildPaths.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace CoreTestSupport {

using logging_support::freshFolder;
using logging_support::linesOf;
using logging_support::logLines;
using logging_support::readFile;

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Runs the services from `folder` for the lifetime of the object.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_previous); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path m_previous;
};

// The child program the entry, density and playback tests run.
inline std::filesystem::path coreProbe() {
    return build_paths::binaryDir() / "tests" / "game_core_probe";
}

// Quotes a path or argument for sh.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct CommandResult {
    int status;       // the wait status, as std::system gives it
    std::string text; // standard output
};

inline CommandResult runCommand(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("can't run " + command);
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    return {pclose(pipe), text};
}

// Whether the Python expression, given `data` (the JSON file read with json.load), is true.
inline bool pythonJsonCheck(const std::filesystem::path& file, const std::string& expression) {
    const std::string script =
        "import json,sys\ndata=json.load(open(sys.argv[1]))\nsys.exit(0 if (" + expression + ") else 1)\n";
    return runCommand("python3 -c " + quoted(script) + " " + quoted(file.string())).status == 0;
}

} // namespace CoreTestSupport
