#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace server::data {

// A data or configuration file is broken; the message names the file and the entry.
class DataError : public std::runtime_error {
public:
    DataError(const std::string& file, const std::string& what) : std::runtime_error(file + ": " + what) {}
};

// Reads a whole JSON file; throws DataError when it cannot be read or parsed.
nlohmann::json readJsonFile(const std::filesystem::path& file);

} // namespace server::data
