#pragma once

// The checkout and the build folder the tree was configured in, for the tests, benchmarks, tools and the local
// server that read files beside their sources. The client never uses them: it runs from its run folder.
// One generated source holds both paths, so that no other compile line names either folder and a build in
// another clone of the same commit reuses the compiler cache.

#include <filesystem>

namespace build_paths {

const std::filesystem::path& sourceDir();
const std::filesystem::path& binaryDir();

} // namespace build_paths
