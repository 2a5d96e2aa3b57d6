#pragma once

// The process-wide client of the game server and of its authentication server.
//
// It holds the server setting, the TLS options, the two header sets (plain before sign-in, signed
// in after it), the signed-in user id, the token file and the queue of request chains. Everything
// here runs on the main thread.
//
// The queue: handleReplies, called once per frame, advances every queued chain by at most one
// step, never blocking. A request step that names an expected status and gets no connection or
// another status signs the player out: log-out, return to sign-in, every chain dropped. Chains
// queued during a pass are visited in the same pass. A running step is never moved or destroyed
// by what it does (queue a chain, sign out, drop the queue). A chain's end step runs once it has left
// the queue (LinkedRequests.hpp).

#include "Network/I_ClientHost.hpp"
#include "Network/LinkedRequests.hpp"

#include "http/AsyncResponse.hpp"
#include "http/Types.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameClient {
public:
    // The two servers; they share one host.
    enum class Server { Game, Auth };

    // Created on first use, never destroyed.
    static GameClient* get();

    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;

    // Remembers the program's host. Called first thing at start-up.
    void setApplication(I_ClientHost& appli);
    I_ClientHost* getApplication() const { return m_appli; }

    // Reads the server setting (ServerSettings.hpp) and sets the two bases "https://<host>:<port>" and
    // "https://<host>:<auth_port>", 3000 and 3001 unless the file names others. Any problem raises
    // std::runtime_error("Couldn't load <file>: <reason>").
    void loadServerSettings(const std::filesystem::path& file = "data/user/server.json");

    const std::string& getUrl() const { return m_url; }
    const std::string& getUrlAuth() const { return m_urlAuth; }
    const http::SslOptions& getSslOptions() const { return m_sslOptions; }
    const http::Header& getHeader() const { return m_header; }
    const http::Header& getAuthHeader() const { return m_authHeader; }
    std::uint64_t getId() const { return m_id; }

    // Writes the token file "jwt" of the cache folder: owner-only, atomically, never through a
    // symbolic link. A failure is logged as a Warning and leaves no token file.
    void logIn(std::string jwt);
    // Removes the token file and forgets the signed-in header and the user id.
    void logOut();
    void setAuthData(std::uint64_t id, std::string jwt);

    // Appends a copy of the chain to the queue.
    void request(const LinkedRequests& lr);
    void handleReplies();
    bool hasPendingRequest() const { return !m_linkedRequests.empty(); }
    // Empties the queue, ending each chain as Dropped: at once outside a pass; from inside one, no
    // further step runs and the queue is emptied once the running step has returned.
    void dropAllChains();

    // The common frame of every route function: posts to the server's base followed by `route`,
    // with the plain header for Auth and the signed-in header for Game, as they are now. Without a
    // body, the request has none at all.
    http::PendingResponse post(Server server, std::string_view route, std::optional<std::string> body = {}) const;

    // Tests only: empties the queue without running its end steps, the headers, the id, the host and the
    // server setting.
    void resetForTests();

private:
    GameClient();

    // Empty while the chain goes on; else why it stopped.
    using Outcome = std::optional<ChainEnd>;
    Outcome advance(LinkedRequests& chain);
    Outcome poll(http::PendingResponse& ar, const ReplyCallback& callback, std::optional<long> expected,
                 LinkedRequests& chain);
    Outcome afterStep(bool goOn, LinkedRequests& chain);
    // Empties the queue and ends every chain it held; chains their end steps queue stay queued.
    void dropQueue();
    void signOut();
    std::filesystem::path tokenFile() const;

    I_ClientHost* m_appli = nullptr;
    // Behind shared pointers, so that a step keeps its chain alive while it runs.
    std::vector<std::shared_ptr<LinkedRequests>> m_linkedRequests;
    http::SslOptions m_sslOptions;
    http::Header m_header;
    http::Header m_authHeader;
    std::uint64_t m_id = 0;

    std::string m_url;
    std::string m_urlAuth;
    bool m_settingsLoaded = false;
    bool m_inPass = false;
    bool m_dropRequested = false;
};

// The compact JSON text of a body; text that is not valid UTF-8 is sent with U+FFFD in its place.
std::string dumpBody(const nlohmann::json& body);
