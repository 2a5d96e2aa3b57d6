#pragma once

// Where the servers are: the file "data/user/server.json", {"host": text, "ca_file": text (optional),
// "port": the game server's port (optional, 3000), "auth_port": the sign-in server's port (optional, 3001)}.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct ServerSettings {
    std::string host;
    // Absolute; when set, the only trusted certificates.
    std::optional<std::filesystem::path> caFile;
    std::uint16_t port = 3000;
    std::uint16_t authPort = 3001;
};

// A DNS name (letters, digits, "-" and "."), an IPv4 address, or an IPv6 address in brackets:
// nothing that could change the scheme, port or path of an address built from it.
bool isValidServerHost(const std::string& host);

// Throws std::runtime_error("Couldn't load <file>: <reason>") on any problem, a port that is not a whole
// number from 1 to 65535 included. A relative "ca_file" is relative to the working directory.
ServerSettings readServerSettings(const std::filesystem::path& file);
