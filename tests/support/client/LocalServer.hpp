#pragma once

// The local server as a child process on free ports, with a server-setting file (host "localhost", those
// ports and the fixture's CA) for GameClient::loadServerSettings, so test programs that use it run side by
// side. A test program that uses it depends on the qm-server target.

#include "client/FakeClientHost.hpp"
#include "client/ScriptedClient.hpp"

#include "../../server/support/LocalServer.hpp" // server::test::kModerationPassword
#include "ServerProcess.hpp"

#include "http/AsyncResponse.hpp"

#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>

namespace client_support {

class LocalServer {
public:
    // The keys of `config` go to the server's configuration (for instance {"world": {"file": <a world file>}}).
    explicit LocalServer(const nlohmann::json& config = nlohmann::json::object());

    server::test::ServerProcess& process() { return m_process; }
    // {"host": "localhost", "port": <game port>, "auth_port": <sign-in port>, "ca_file": <the fixture's CA>}
    const std::filesystem::path& settingsFile() const { return m_settings; }
    // The same without "ca_file": the system's store, which does not trust the fixture.
    const std::filesystem::path& settingsFileWithoutCa() const { return m_settingsWithoutCa; }

private:
    TempDir m_dir;
    // Free ports.
    server::test::ServerProcess m_process;
    std::filesystem::path m_settings;
    std::filesystem::path m_settingsWithoutCa;
};

// GameClient over the local server, as a freshly started program sees it, with a recording host whose cache
// folder is a temporary one.
struct LocalClient {
    explicit LocalClient(const LocalServer& server);
    TempDir dir;
    FakeClientHost host;
};

// Runs GameClient's queue until it is empty, pausing 2 ms between passes; false when it was not empty after
// `limit` (a broken server).
bool runQueue(std::chrono::seconds limit = std::chrono::seconds(60));

// One request expecting status 200, run to its reply (empty when none came within runQueue's limit); its body.
std::string sendAndWait(http::PendingResponse pending);

// A new account of the server signed in through GameClient, whose settings and host the caller has set: its
// token, its main land and that land's save document.
struct SignedInAccount {
    std::string jwt;
    sf::Vector2i mainLand;
    nlohmann::json mainLandSave;
};
SignedInAccount signInNewAccount(LocalServer& server, const std::string& email, const std::string& pseudo);

} // namespace client_support
