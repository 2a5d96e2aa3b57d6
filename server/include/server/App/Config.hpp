#pragma once

#include "server/Auth/Password.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace server {

struct WorldConfig {
    uint64_t seed = 0;
    int radius = 10;
    std::optional<std::filesystem::path> file; // fixed world in the world map's land form
};

struct Config {
    std::filesystem::path configFile;
    std::string bindAddress = "127.0.0.1";
    std::string host = "localhost";
    int gamePort = 3000;
    int authPort = 3001;
    std::filesystem::path dataDir;
    std::filesystem::path dbFile;
    std::filesystem::path tlsCert;
    std::filesystem::path tlsKey;
    std::filesystem::path caFile; // given to clients; the server only checks that it exists
    std::string tokenSecret;      // raw bytes
    int64_t tokenLifetimeS = 604800;
    auth::PasswordRecord moderationPassword;
    uint32_t pbkdf2Iterations = 600000;
    // Workers per port: each idle or slow connection holds one until its timeout.
    int threads = 128;
    int readTimeoutS = 2; // TLS handshake, headers and each read of a body
    // Wait for the next request on a kept connection: above the 4 s after which the client stops reusing one.
    int keepAliveTimeoutS = 5;
    int keepAliveMaxRequests = 1000;
    WorldConfig world;
    uint32_t maxLands = 10;
    uint32_t baseSlots = 40;
    bool synchronousFull = false;
    std::optional<std::filesystem::path> clockOffsetFile;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and checks the configuration; refuses a file readable by group or others, a missing or
// short secret, and any key of the wrong type. Messages name the file and the key.
Config loadConfig(const std::filesystem::path& file);

// Throws ConfigError when group or others may read the file.
void requirePrivateFile(const std::filesystem::path& file);

// Writes a new config.json with fresh secrets into dir (exclusive creation). Returns the
// moderation password, or nothing when the file already exists.
std::optional<std::string> initConfig(const std::filesystem::path& dir, const std::string& host);

} // namespace server
