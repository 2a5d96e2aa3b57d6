/*
 * Reads, checks and creates the server's JSON configuration. initConfig writes a new file with
 * random secrets and hands back the moderation password in clear text; loadConfig later turns such
 * a file into a Config, or throws a ConfigError that names the file and, for a bad value, the key.
 * Both keep to owner-only access: initConfig creates the file with mode 0600, and loadConfig
 * refuses one that group or others can use.
 */
#include "server/App/Config.hpp"

#include "server/Util/Crypto.hpp"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

namespace server {
namespace fs = std::filesystem;
using nlohmann::json;

// Any permission bit for group or others is refused, not just reading: 0600 passes, 0640 and 0620
// do not. A file that cannot be examined is an error too.
void requirePrivateFile(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        throw ConfigError(file.string() + ": cannot be read (" + std::strerror(errno) + ")");
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw ConfigError(file.string() + ": readable by group or others; fix with: chmod 600 " + file.string());
}

// Optional keys that are absent keep the defaults of Config or those set here; token_secret and
// moderation_password are required. A key with a wrong type or range stops the load rather than
// falling back to a default.
Config loadConfig(const fs::path& file) {
    requirePrivateFile(file);
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ConfigError(name + ": cannot be read");
    // With false as the last argument, broken JSON gives a discarded value instead of an
    // exception, and the object check below then refuses it.
    json j = json::parse(in, nullptr, false);
    if (!j.is_object())
        throw ConfigError(name + ": not a JSON object");
    // Builds the error but does not throw it, so each call site reads "throw bad(...)".
    auto bad = [&](const char* key, const char* what) { return ConfigError(name + ": key \"" + key + "\" " + what); };
    // Leaves out unchanged when the key is absent, which is how the defaults survive.
    auto text = [&](const char* key, std::string& out) {
        if (j.contains(key)) {
            if (!j[key].is_string())
                throw bad(key, "must be a text");
            out = j[key].get<std::string>();
        }
    };
    // The bounds are inclusive. An unsigned number above the int64_t range turns negative when
    // read and falls below lo, which is never negative in the calls here.
    auto integer = [&](const char* key, auto& out, int64_t lo, int64_t hi) {
        if (j.contains(key)) {
            if (!j[key].is_number_integer() || j[key].get<int64_t>() < lo || j[key].get<int64_t>() > hi)
                throw bad(key, ("must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi)).c_str());
            out = static_cast<std::decay_t<decltype(out)>>(j[key].get<int64_t>());
        }
    };
    Config c;
    // Made absolute first, because the directories below are derived from its parent.
    c.configFile = fs::absolute(file);
    text("bind_address", c.bindAddress);
    text("host", c.host);
    integer("game_port", c.gamePort, 0, 65535);
    integer("auth_port", c.authPort, 0, 65535);
    std::string dataDir = ".", db = "quellmark.db", cert = "server.pem", key = "server.key", ca = "ca.pem";
    text("data_dir", dataDir);
    text("db_file", db);
    text("tls_cert", cert);
    text("tls_key", key);
    text("ca_file", ca);
    // Relative to the configuration file, not the working directory: "data" in /srv/qm/config.json
    // gives /srv/qm/data. An absolute data_dir replaces the parent altogether, and the file names
    // below combine with dataDir in the same way.
    c.dataDir = (c.configFile.parent_path() / dataDir).lexically_normal();
    c.dbFile = c.dataDir / db;
    c.tlsCert = c.dataDir / cert;
    c.tlsKey = c.dataDir / key;
    c.caFile = c.dataDir / ca;

    std::string secretHex;
    text("token_secret", secretHex);
    if (secretHex.empty())
        throw bad("token_secret", "is missing; run qm-server init");
    auto secret = crypto::fromHex(secretHex);
    // 32 bytes are 64 hex digits; fromHex returns nothing for text it cannot decode.
    if (!secret || secret->size() < 32)
        throw bad("token_secret", "must be hex of at least 32 bytes");
    c.tokenSecret = *secret;
    // From one minute to ten years of 365 days, 315360000 seconds.
    integer("token_lifetime_s", c.tokenLifetimeS, 60, int64_t(10) * 365 * 86400);
    if (!j.contains("moderation_password"))
        throw bad("moderation_password", "is missing; run qm-server init");
    auto rec = auth::passwordRecordFromJson(j["moderation_password"]);
    if (!rec)
        throw bad("moderation_password", "must be {\"salt\", \"iterations\", \"hash\"} with a 32-byte hash");
    c.moderationPassword = *rec;
    integer("pbkdf2_iterations", c.pbkdf2Iterations, 1000, 100000000);
    integer("threads", c.threads, 1, 1024);
    integer("read_timeout_s", c.readTimeoutS, 1, 600);
    integer("keep_alive_timeout_s", c.keepAliveTimeoutS, 1, 600);
    integer("keep_alive_max_requests", c.keepAliveMaxRequests, 1, 1000000);
    integer("max_lands", c.maxLands, 1, 100000);
    integer("base_slots", c.baseSlots, 1, 1000000);
    if (j.contains("sqlite_synchronous")) {
        std::string s;
        // Called for its type check: a value that is not a text throws here, before the
        // comparison.
        text("sqlite_synchronous", s);
        if (s != "NORMAL" && s != "FULL")
            throw bad("sqlite_synchronous", "must be \"NORMAL\" or \"FULL\"");
        c.synchronousFull = s == "FULL";
    }
    if (j.contains("clock_offset_file")) {
        std::string f;
        text("clock_offset_file", f);
        // Relative to the configuration file's directory, not to data_dir; the world file below
        // follows the same rule.
        c.clockOffsetFile = c.configFile.parent_path() / f;
    }
    if (j.contains("world")) {
        const json& w = j["world"];
        if (!w.is_object())
            throw bad("world", "must be an object");
        if (w.contains("file")) {
            if (!w["file"].is_string())
                throw bad("world", "\"file\" must be a text");
            c.world.file = c.configFile.parent_path() / w["file"].get<std::string>();
        }
        if (w.contains("seed")) {
            // Read apart from integer(), whose int64_t bounds would cut off the upper half of the
            // 64-bit seeds.
            if (!w["seed"].is_number_unsigned())
                throw bad("world", "\"seed\" must be an unsigned integer");
            c.world.seed = w["seed"].get<uint64_t>();
        }
        if (w.contains("radius")) {
            if (!w["radius"].is_number_integer() || w["radius"].get<int64_t>() < 1 || w["radius"].get<int64_t>() > 60)
                throw bad("world", "\"radius\" must be an integer from 1 to 60");
            c.world.radius = w["radius"].get<int>();
        }
    } else {
        // Generated once with the database; the seed only has to differ between installs.
        uint64_t seed = 0;
        std::string bytes = crypto::randomBytes(8);
        std::memcpy(&seed, bytes.data(), 8);
        c.world.seed = seed;
    }
    return c;
}

// Returns the new moderation password, or nothing when the file already exists. Only a derived
// record of it is stored, so the caller must show it now.
std::optional<std::string> initConfig(const fs::path& dir, const std::string& host) {
    fs::create_directories(dir);
    fs::path file = dir / "config.json";
    std::string password = auth::generatePassword();
    uint64_t seed = 0;
    std::string seedBytes = crypto::randomBytes(8);
    std::memcpy(&seed, seedBytes.data(), 8);
    json j = {{"bind_address", "127.0.0.1"},
              {"host", host},
              {"game_port", 3000},
              {"auth_port", 3001},
              {"data_dir", "."},
              {"token_secret", crypto::toHex(crypto::randomBytes(32))},
              {"moderation_password", auth::toJson(auth::makePasswordRecord(password, 600000))},
              {"world", {{"seed", seed}, {"radius", 10}}}};
    std::string text = j.dump(2) + "\n";
    // O_EXCL makes the existence check and the creation one step, so an existing configuration and
    // its secrets are never overwritten, even when two runs race.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return std::nullopt;
        throw ConfigError(file.string() + ": cannot be created (" + std::strerror(errno) + ")");
    }
    ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(text.size()))
        throw ConfigError(file.string() + ": write failed");
    return password;
}

} // namespace server
