#pragma once

#include "TestClient.hpp"

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace server::test {

// "qm-server serve" as a child process, for tests whose process must not share the catalogue with
// a server. Temporary data folder, certificates from make-certs, PBKDF2 at 1000 iterations, the
// small fixed world, and a clock moved through its offset file.
class ServerProcess {
public:
    // Ports 0 pick free ports.
    // The keys of `config` replace or add to those of the written configuration.
    explicit ServerProcess(int gamePort = 0, int authPort = 0, const nlohmann::json& config = nlohmann::json::object());
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Creates a player account (before or while serving) and returns its password.
    std::string addAccount(const std::string& email, const std::string& pseudo);
    // Signs in over HTTPS and returns the token.
    std::string signIn(const std::string& email, const std::string& password);
    void setClockOffsetUs(int64_t offset);
    // The child's stdout and stderr so far, once the start is logged in full (the line announcing
    // the ports comes after the log's flush).
    std::string startLog() const;
    // Stops the child as SIGTERM does and waits for it: its log ("server.log" in dir()) is then whole.
    void stop();

    std::string host() const { return "localhost"; }
    int gamePort() const { return m_gamePort; }
    int authPort() const { return m_authPort; }
    std::string caFile() const;
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_gamePort = 0;
    int m_authPort = 0;
};

} // namespace server::test
