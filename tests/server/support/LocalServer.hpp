#pragma once

#include "server/App/Instance.hpp"
#include "server/Http/HttpServers.hpp"
#include "TestClient.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server::test {

inline constexpr const char* kModerationPassword = "moderator-password";
inline constexpr int64_t kStartUs = 1'800'000'000'000'000; // a fixed start for the manual clock

// A small fixed world: seven lands around (0, 0), one Ocean and one too small to start on.
nlohmann::json smallWorld();

// A hex disc of 16 x 16 Grassland lands around (0, 0), with Ocean at the given places.
nlohmann::json grassDisc(int radius, const std::vector<std::pair<int, int>>& oceans = {});

struct LocalServerOptions {
    bool https = false;                                 // also listen on free loopback ports
    std::optional<nlohmann::json> world = smallWorld(); // nothing: a seeded world of radius 4
    uint32_t baseSlots = 40;
    int threads = 8;
    std::function<void(Config&)> configure{}; // last changes to the configuration
};

// A server in this process with a temporary data folder, PBKDF2 at 1000 iterations, a fixed
// token secret and a manual clock. Its certificates are made by server/scripts/make-certs.
class LocalServer {
public:
    explicit LocalServer(LocalServerOptions opt = {});
    ~LocalServer();

    ServerContext& ctx() { return *m_inst->ctx; }
    ManualClock& clock() { return *m_clock; }
    const std::filesystem::path& dir() const { return m_dir; }

    // An account whose password is derived with `iterations` rounds of PBKDF2.
    uint64_t addAccount(const std::string& email, const std::string& pseudo,
                        const std::string& password = "password123", uint32_t iterations = 1000);
    std::string tokenFor(uint64_t account);

    // Runs a route through the dispatcher (no HTTP): status and body.
    Reply call(const std::string& route, const std::optional<std::string>& body, const std::string& token);
    // The same from a given client address.
    Reply callFrom(const std::string& peer, const std::string& route, const std::optional<std::string>& body,
                   const std::string& token);

    std::string host() const { return "localhost"; }
    int gamePort() const { return m_http ? m_http->gamePort() : 0; }
    int authPort() const { return m_http ? m_http->authPort() : 0; }
    std::string caFile() const { return (certDir() / "ca.pem").string(); }

    // The certificates the build makes once for every test (server/scripts/make-certs).
    static std::filesystem::path certDir();

private:
    std::filesystem::path m_dir;
    ManualClock* m_clock = nullptr;
    std::unique_ptr<Instance> m_inst;
    std::unique_ptr<http::HttpServers> m_http;
};

} // namespace server::test
