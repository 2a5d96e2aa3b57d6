#pragma once

// Replacing a file so that a reader never sees it half written.

#include <filesystem>
#include <string>

// Writes `text` to "<target>.tmp" with mode 0600, syncs it to disk, closes it and renames it over `target`. On any
// failure the temporary is removed, `target` keeps its former content, and std::system_error is thrown: its
// what() names the step and the path, its code() the system's reason.
void writeFileAtomically(const std::filesystem::path& target, const std::string& text);
