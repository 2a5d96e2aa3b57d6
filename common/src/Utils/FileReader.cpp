#include "Utils/FileReader.hpp"

#include "Utils/common.hpp"

#include <fstream>

std::vector<unsigned char> FileReader::readBinary(const std::filesystem::path& path, bool /*internalStorage*/) {
    LOG_DEBUG(logger, "Reading {}", path.string());
    std::ifstream file(path, std::ios::binary);
    // A folder opens as a stream on Linux but has no bytes: treat it as a file that cannot be opened.
    std::error_code ec;
    if (!file.is_open() || std::filesystem::is_directory(path, ec)) {
        LOG_ERROR(logger, "Can't open file {}", path.string());
        return {};
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) {
        LOG_ERROR(logger, "Can't open file {}", path.string());
        return {};
    }
    file.seekg(0, std::ios::beg);
    LOG_DEBUG(logger, "Read {} bytes", size);

    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}
