/*
 * Runs qm-server as a child process in a temporary folder of its own. The constructor writes the
 * certificates, world, clock offset and configuration there, forks, and polls until the server has
 * written its ports to ports.json. After that, the helpers reach it through its command line, its
 * sockets and files in that folder. The destructor stops the child before it removes the folder.
 */
#include "ServerProcess.hpp"

#include "server/Auth/Password.hpp"
#include "LocalServer.hpp"
#include "server/Util/Crypto.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace server::test {
namespace fs = std::filesystem;

namespace {

fs::path serverBinary() {
    return build_paths::binaryDir() / "bin" / "qm-server";
}

// Returns what the command prints and throws if it doesn't exit with 0. The pipe carries only
// standard output, so a caller who wants error text must add 2>&1. Lines longer than the buffer
// arrive in pieces and are joined again.
std::string run(const std::string& cmd) {
    std::array<char, 256> buf{};
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        throw std::runtime_error("cannot run " + cmd);
    while (fgets(buf.data(), buf.size(), p))
        out += buf.data();
    if (pclose(p) != 0)
        throw std::runtime_error("failed: " + cmd + "\n" + out);
    return out;
}

} // namespace

ServerProcess::ServerProcess(int gamePort, int authPort, const nlohmann::json& config) {
    char tmpl[] = "/tmp/qm-server-proc-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    m_dir = tmpl;
    fs::path certs = LocalServer::certDir();
    fs::copy_file(certs / "server.pem", m_dir / "server.pem");
    fs::copy_file(certs / "server.key", m_dir / "server.key");
    fs::copy_file(certs / "ca.pem", m_dir / "ca.pem");
    // The mode is changed on the copy, so the key shared by the other tests keeps its own.
    chmod((m_dir / "server.key").c_str(), 0600);
    std::ofstream(m_dir / "world.json") << smallWorld().dump();
    std::ofstream(m_dir / "clock_offset") << "0\n";
    nlohmann::json cfg = {{"game_port", gamePort},
                          {"auth_port", authPort},
                          {"token_secret", crypto::toHex(crypto::randomBytes(32))},
                          {"moderation_password", auth::toJson(auth::makePasswordRecord(kModerationPassword, 1000))},
                          {"pbkdf2_iterations", 1000},
                          {"threads", 8},
                          {"world", {{"file", "world.json"}}},
                          {"clock_offset_file", "clock_offset"}};
    // Top-level keys are replaced whole, not merged: a caller who passes "world" must give all of
    // it, as the "file" entry above is lost.
    cfg.update(config);
    { std::ofstream(m_dir / "config.json") << cfg.dump(); }
    chmod((m_dir / "config.json").c_str(), 0600);

    // Taken before the fork, so the child can tell whether its parent is still the same.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // A test program that crashes or aborts takes its server with it, so the ports are free for the next.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl ran, the signal would never come, so the child checks
        // and leaves by itself. Linux ties the signal to the thread that forked, so that thread
        // must live as long as the server is needed.
        if (getppid() != parent)
            _exit(127);
        std::string log = (m_dir / "server.log").string();
        freopen(log.c_str(), "w", stdout);
        freopen(log.c_str(), "a", stderr);
        std::string bin = serverBinary().string(), config = (m_dir / "config.json").string();
        execl(bin.c_str(), bin.c_str(), "serve", "--config", config.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit skips the exit handlers and buffered output that the
        // child copied from the test program.
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream ports(m_dir / "ports.json");
        // A missing or half-written file parses to a discarded value, not an exception, and the
        // loop tries again.
        auto j = nlohmann::json::parse(ports, nullptr, false);
        if (j.is_object() && j.contains("game")) {
            m_gamePort = j["game"];
            m_authPort = j["auth"];
            return;
        }
        int status = 0;
        // Notices a server that has already exited, so a bad configuration fails at once instead
        // of after 20 s. This call also reaps the child, hence the reset of m_pid.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("qm-server stopped at start; see " + (m_dir / "server.log").string());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A constructor that throws gets no destructor call, so the child must be killed and reaped
    // here. The folder stays, and with it the log named in the message.
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    throw std::runtime_error("qm-server did not start within 20 s; see " + (m_dir / "server.log").string());
}

ServerProcess::~ServerProcess() {
    stop();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

void ServerProcess::stop() {
    // Once m_pid is -1 a further call does nothing, so a test may stop the server itself before
    // the destructor does. Waiting for the exit means the child no longer uses its ports or folder
    // when this returns.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

std::string ServerProcess::caFile() const {
    return (m_dir / "ca.pem").string();
}

std::string ServerProcess::startLog() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::ifstream in(m_dir / "server.log");
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The ports file can appear before this line reaches the log, hence the wait. After 20 s
        // the text so far is returned without an error.
        if (out.find("\nlistening game=") != std::string::npos || std::chrono::steady_clock::now() > deadline)
            return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ServerProcess::addAccount(const std::string& email, const std::string& pseudo) {
    std::string out = run(serverBinary().string() + " user add --config " + (m_dir / "config.json").string() +
                          " --email '" + email + "' --pseudo '" + pseudo + "' --generate-password 2>&1");
    auto at = out.find("Password: ");
    if (at == std::string::npos)
        throw std::runtime_error("no password in: " + out);
    // "Password: " has 10 characters; the rest of that line is the password.
    std::string pw = out.substr(at + 10);
    return pw.substr(0, pw.find('\n'));
}

std::string ServerProcess::signIn(const std::string& email, const std::string& password) {
    TestClient client(caFile());
    HttpReply r =
        client.send(host(), authPort(), "/qm/sign_in", nlohmann::json{{"email", email}, {"password", password}}.dump());
    if (r.status != 200)
        throw std::runtime_error("sign-in failed with status " + std::to_string(r.status));
    return nlohmann::json::parse(r.body)["jwt"];
}

void ServerProcess::setClockOffsetUs(int64_t offset) {
    // The number goes to a second file that is then renamed over the first. A rename within one
    // folder is atomic, so the server reads the old offset or the new one, not a partial one.
    std::ofstream(m_dir / "clock_offset.new") << offset << "\n";
    fs::rename(m_dir / "clock_offset.new", m_dir / "clock_offset");
}

} // namespace server::test
