#pragma once

#include "server/Game/Context.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server::game {

enum class Port { Game, Auth };

using Handler = std::function<Reply(RequestContext&, const nlohmann::json& body)>;
// What a precheck knows of its caller, and where it leaves its work for the handler.
struct Precall {
    uint64_t account = 0;
    std::string_view peer;
    std::any prepared; // handed to the handler as RequestContext::prepared
};
// Slow work done before the transaction (password checks, decoding); may answer at once.
using Precheck = std::function<std::optional<Reply>(ServerContext&, Precall&, const nlohmann::json& body)>;

struct Route {
    std::string path;
    Port port = Port::Game;
    bool needsBody = false; // the body is parsed as JSON; otherwise any body is ignored
    size_t maxBody = 64 * 1024;
    db::Mode mode = db::Mode::Read;
    bool needsAccount = true;
    Handler handler;
    Precheck precheck;
    // A banned account gets 401 with an empty body here (the client's "Banned"), 403 elsewhere.
    bool bannedGets401 = false;
};

// Every route of the server, registered once.
const std::vector<Route>& routeTable();
const Route* findRoute(const std::string& path);

void addAuthRoutes(std::vector<Route>& table);
void addGameRoutes(std::vector<Route>& table);
void addMapRoutes(std::vector<Route>& table);

// Parses a body with a nesting limit of 64; nothing on failure.
std::optional<nlohmann::json> parseBody(const std::string& text);

struct Outcome {
    Reply reply;
    uint64_t accountId = 0;
};

// Runs one request: parsing, authentication, the precheck, one transaction (retried while busy),
// the handler, commit or rollback, then the reply's deferred body. Never throws.
Outcome dispatch(ServerContext& s, const Route& route, const std::optional<std::string>& authorization,
                 const std::string& body, std::string_view peer = {});

// Shared checks of the handlers.
Reply badRequest();
bool isU32(const nlohmann::json& v);
bool isI32(const nlohmann::json& v);
bool isI64(const nlohmann::json& v);
std::optional<std::pair<int32_t, int32_t>> readCoo(const nlohmann::json& v);
std::optional<int64_t> readTime(const nlohmann::json& v);

} // namespace server::game
