#pragma once

// A GameClient ready for tests over the scripted transport: a temporary cache folder, a recording
// host, a server setting for "localhost" and the transport installed. Replies are given by route
// (answered at once) or completed by hand. Everything is undone by the destructor.

#include "client/FakeClientHost.hpp"

#include "http/testing/ScriptedTransport.hpp"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace client_support {

// A unique temporary folder, removed with its content on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

http::Response reply(long status, std::string body = {});

// The path of a request's URL: "https://localhost:3000/map/get_map" gives "/map/get_map".
std::string routeOf(const http::Request& request);

// Loads the catalogue from the server's item list once per process.
void loadCatalogue();

class ScriptedClient {
public:
    ScriptedClient();
    ~ScriptedClient();
    ScriptedClient(const ScriptedClient&) = delete;
    ScriptedClient& operator=(const ScriptedClient&) = delete;

    // From now on, requests of `route` are answered at once with `response`.
    void answer(const std::string& route, http::Response response);
    // No more automatic answer for `route`: its requests stay pending.
    void hold(const std::string& route);

    // From now on, requests of these routes are left out of requests(), count(), pending() and complete(),
    // whose indices then count the other requests only. They stay pending unless answered.
    void setBackground(std::vector<std::string> routes) { m_background = std::move(routes); }

    std::vector<http::Request> requests() const;
    std::size_t count() const { return requests().size(); }
    bool pending(std::size_t index) const { return m_transport->pending(transportIndex(index)); }
    void complete(std::size_t index, long status, std::string body = {});
    void complete(std::size_t index, http::Response response) {
        m_transport->complete(transportIndex(index), std::move(response));
    }

    FakeClientHost& host() { return *m_host; }
    const std::filesystem::path& cacheDir() const { return m_cache; }
    const std::filesystem::path& dir() const { return m_dir.path(); }

private:
    bool isBackground(const http::Request& request) const;
    std::size_t transportIndex(std::size_t index) const;

    std::vector<std::string> m_background;
    TempDir m_dir;
    std::filesystem::path m_cache;
    std::unique_ptr<FakeClientHost> m_host;
    std::shared_ptr<std::mutex> m_mutex;
    std::shared_ptr<std::map<std::string, http::Response>> m_answers;
    std::shared_ptr<http::testing::ScriptedTransport> m_transport;
    std::optional<http::testing::TransportGuard> m_guard;
};

} // namespace client_support
