/*
 * Puts GameClient on a transport whose replies the test decides. A request whose route is in the
 * answer table gets its reply from there; another one stays pending until complete() is called
 * with its index. The table and its mutex are shared between the test's calls and the transport's
 * callback. Indices skip the background routes, and transportIndex turns them back into the
 * transport's own.
 */
#include "client/ScriptedClient.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Network/GameClient.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace client_support {

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and tmpl
    // holds the real folder name afterwards.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qm-client-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

http::Response reply(long status, std::string body) {
    http::Response r;
    r.status_code = status;
    r.text = std::move(body);
    return r;
}

std::string routeOf(const http::Request& request) {
    const std::string& url = request.url;
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? std::string() : url.substr(slash);
}

void loadCatalogue() {
    static const bool loaded = [] {
        std::ifstream in(build_paths::sourceDir() / "server/data/item_types.json");
        DataLoader::loadAll(nlohmann::json::parse(in));
        return true;
    }();
    (void)loaded;
}

ScriptedClient::ScriptedClient()
    : m_cache(m_dir.path() / "cache"), m_host(std::make_unique<FakeClientHost>(m_cache)),
      m_mutex(std::make_shared<std::mutex>()), m_answers(std::make_shared<std::map<std::string, http::Response>>()) {
    // The callback captures copies of the shared pointers, not this, so the table and the mutex
    // live as long as the transport can call it.
    auto mutex = m_mutex;
    auto answers = m_answers;
    m_transport = std::make_shared<http::testing::ScriptedTransport>(
        [mutex, answers](const http::Request& request) -> std::optional<http::Response> {
            std::lock_guard lock(*mutex);
            auto it = answers->find(routeOf(request));
            if (it == answers->end())
                return std::nullopt;
            return it->second;
        });
    m_guard.emplace(m_transport);

    GameClient* client = GameClient::get();
    client->resetForTests();
    client->setApplication(*m_host);
    const auto settings = m_dir.path() / "server.json";
    std::ofstream(settings) << R"({"host": "localhost"})";
    client->loadServerSettings(settings);
}

ScriptedClient::~ScriptedClient() {
    // This body runs before the members are destroyed, so GameClient is reset while the host and
    // the transport still exist.
    GameClient::get()->resetForTests();
}

void ScriptedClient::answer(const std::string& route, http::Response response) {
    std::lock_guard lock(*m_mutex);
    (*m_answers)[route] = std::move(response);
}

void ScriptedClient::hold(const std::string& route) {
    std::lock_guard lock(*m_mutex);
    m_answers->erase(route);
}

bool ScriptedClient::isBackground(const http::Request& request) const {
    return std::find(m_background.begin(), m_background.end(), routeOf(request)) != m_background.end();
}

std::vector<http::Request> ScriptedClient::requests() const {
    std::vector<http::Request> out;
    for (http::Request& r : m_transport->requests())
        if (!isBackground(r))
            out.push_back(std::move(r));
    return out;
}

std::size_t ScriptedClient::transportIndex(std::size_t index) const {
    // With a background request followed by two others, index 1 gives 2: the first is skipped, the
    // second lowers index to 0 and the third matches.
    const std::vector<http::Request> all = m_transport->requests();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!isBackground(all[i]) && index-- == 0)
            return i;
    // Past the end: the transport reports the bad index itself.
    return all.size() + index;
}

void ScriptedClient::complete(std::size_t index, long status, std::string body) {
    m_transport->complete(transportIndex(index), reply(status, std::move(body)));
}

} // namespace client_support
