#pragma once

// Fixtures for the tests against real peers: certificates made at test time, a child process
// serving HTTPS, and a bounded wait for a pending response.

#include "http/Http.hpp"
#include "Utils/BuildPaths.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace HttpTestSupport {

// An empty folder of this process under the build folder (tests of one suite may run at once).
inline std::filesystem::path freshFolder(const std::string& name) {
    const auto dir = build_paths::binaryDir() / "test-tmp" / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

inline int run(const std::string& command) {
    return std::system(command.c_str());
}

// A test CA and three leaf certificates it signed: "host" for localhost, "other" for another
// name, "expired" for localhost but past its end date.
struct Certificates {
    std::filesystem::path ca, hostCert, hostKey, otherCert, otherKey, expiredCert, expiredKey;
};

inline Certificates makeCertificates(const std::filesystem::path& dir) {
    const std::string d = dir.string();
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const struct {
        const char* name;
        const char* altName;
        const char* days; // a negative count ends the validity before it starts
    } leaves[] = {{"host", "localhost", "2"}, {"other", "somewhere.else.test", "2"}, {"expired", "localhost", "-1"}};
    std::string script = "set -e; cd '" + d + "'; " + "openssl req -x509" + ec +
                         " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Quellmark Test CA'"
                         " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign;";
    for (const auto& leaf : leaves) {
        const std::string name = leaf.name;
        writeFile(dir / (name + ".ext"), std::string("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") +
                                             "subjectAltName=DNS:" + leaf.altName + "\n");
        script += " openssl req" + ec + " -keyout " + name + ".key -out " + name + ".csr -subj '/CN=" + name + "';" +
                  " openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -out " + name +
                  ".pem -days " + leaf.days + " -extfile " + name + ".ext;";
    }
    if (run("sh -c \"" + script + "\" > '" + d + "/openssl.log' 2>&1") != 0)
        throw std::runtime_error("openssl failed, see " + d + "/openssl.log");
    return {dir / "ca.pem",    dir / "host.pem",    dir / "host.key",   dir / "other.pem",
            dir / "other.key", dir / "expired.pem", dir / "expired.key"};
}

// A child process whose first line of standard output is read back; killed when destroyed.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv) {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        m_out = fdopen(fds[0], "r");
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out != nullptr)
            fclose(m_out);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line the child writes (empty at its end).
    std::string readLine() {
        char buffer[512];
        if (m_out == nullptr || std::fgets(buffer, sizeof buffer, m_out) == nullptr)
            return {};
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        return line;
    }

private:
    pid_t m_pid = -1;
    std::FILE* m_out = nullptr;
};

// Waits for the reply with a generous limit (only so that a fault cannot hang the test) and
// takes it; a reply that never came is reported as a failure of the test's own.
inline http::Response take(const http::PendingResponse& pending,
                           std::chrono::seconds limit = std::chrono::seconds(60)) {
    if (pending->wait_for(limit) != std::future_status::ready)
        return http::Response{-1, {}, {http::ErrorCode::OK, "no reply within the limit"}};
    return pending->get();
}

} // namespace HttpTestSupport
