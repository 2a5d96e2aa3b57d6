#pragma once

#include <filesystem>
#include <vector>

class FileReader {
public:
    // The whole file as bytes; empty (with "Can't open file" logged) when it cannot be read.
    // internalStorage marks files of the cache folder; on Linux it changes nothing.
    static std::vector<unsigned char> readBinary(const std::filesystem::path& path, bool internalStorage);
};
