#pragma once

// What the harnesses share. What a harness checks beyond "no crash": a broken property aborts, which libFuzzer
// records as a finding and the replay reports with the input's name.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

namespace fuzz {

[[noreturn]] inline void fail(std::string_view what) {
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void require(bool holds, std::string_view what) {
    if (!holds)
        fail(what);
}

// A new folder of the harness's own under /tmp, for the files its reader opens.
inline std::filesystem::path makeFolder(std::string_view reader) {
    std::string pattern = "/tmp/qm-fuzz-" + std::string(reader) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    return pattern;
}

} // namespace fuzz
