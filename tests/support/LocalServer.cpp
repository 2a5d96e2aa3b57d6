/*
 * Starts a server process on ports 3000 and 3001, writes two client settings files that differ
 * only in the CA entry, and drives the client's request queue.
 */
#include "LocalServer.hpp"

#include <nlohmann/json.hpp>

#include "Network/GameClient.hpp"

#include <fstream>
#include <thread>

namespace client::test {

LocalServer::LocalServer()
    : m_process(3000, 3001), m_settings(m_dir.path() / "server.json"),
      m_settingsWithoutCa(m_dir.path() / "server_without_ca.json") {
    std::ofstream(m_settings) << nlohmann::json{{"host", "localhost"}, {"ca_file", m_process.caFile()}}.dump();
    std::ofstream(m_settingsWithoutCa) << nlohmann::json{{"host", "localhost"}}.dump();
}

bool runQueue(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (GameClient::get()->hasPendingRequest()) {
        // The limit is checked only while requests remain, so a queue that is already empty gives
        // true even with a limit of zero.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        GameClient::get()->handleReplies();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace client::test
