#pragma once

// Where the servers are: the file "data/user/server.json", {"host": text, "ca_file": text (optional)}.

#include <filesystem>
#include <optional>
#include <string>

struct ServerSettings {
    std::string host;
    // Absolute; when set, the only trusted certificates.
    std::optional<std::filesystem::path> caFile;
};

// A DNS name (letters, digits, "-" and "."), an IPv4 address, or an IPv6 address in brackets:
// nothing that could change the scheme, port or path of an address built from it.
bool isValidServerHost(const std::string& host);

// Throws std::runtime_error("Couldn't load <file>: <reason>") on any problem. A relative "ca_file"
// is relative to the working directory.
ServerSettings readServerSettings(const std::filesystem::path& file);
