#include "LocalServer.hpp"

#include <nlohmann/json.hpp>

#include <fstream>

namespace client::test {

LocalServer::LocalServer()
    : m_process(3000, 3001), m_settings(m_dir.path() / "server.json"),
      m_settingsWithoutCa(m_dir.path() / "server_without_ca.json") {
    std::ofstream(m_settings) << nlohmann::json{{"host", "localhost"}, {"ca_file", m_process.caFile()}}.dump();
    std::ofstream(m_settingsWithoutCa) << nlohmann::json{{"host", "localhost"}}.dump();
}

} // namespace client::test
