#pragma once

#include "server/App/Config.hpp"
#include "server/Auth/AttemptLimiter.hpp"
#include "server/Data/GameData.hpp"
#include "server/Db/Database.hpp"
#include "server/Game/SaveCheckGate.hpp"
#include "server/Util/Clock.hpp"

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace server {

inline constexpr int64_t kTenMinutesUs = 10LL * 60 * 1'000'000;
inline constexpr uint64_t kMoneyCap = 1'000'000'000'000'000ULL;

// What every handler shares: configuration, data files, storage, clock and the in-memory limits.
struct ServerContext {
    Config config;
    data::GameData data;
    db::Database& db;
    Clock& clock;
    auth::SignInLimits signInLimits{};
    auth::SignInLimits moderationLimits{};
    game::SaveCheckGate saveChecks{};
    // Test seam: called with the account whose save is being checked, on the checking thread.
    std::function<void(uint64_t account)> onSaveCheck{};
};

// One request inside its transaction.
struct RequestContext {
    ServerContext& server;
    db::Transaction& tx;
    int64_t nowUs = 0;
    uint64_t accountId = 0;             // 0 on the sign-in routes
    std::string_view peer;              // the client's address
    const std::any* prepared = nullptr; // what the route's precheck made outside the transaction
};

// A handler's answer. A refusal is rolled back, whatever the handler wrote.
struct Reply {
    int status = 200;
    std::string body;
    bool isJson = false;
    bool refusal = false;
    // Set by handlers whose body is slow to write: called after the commit, it gives the body.
    std::function<std::string()> render;

    static Reply json(const nlohmann::json& j) { return {200, j.dump(), true, false, {}}; }
    static Reply empty() { return {200, "", false, false, {}}; }
    static Reply error(const std::string& textId) {
        return {200, nlohmann::json{{"error", textId}}.dump(), true, true, {}};
    }
    static Reply code(int code) { return {code, "", false, code != 200, {}}; }
    static Reply later(std::function<std::string()> render) { return {200, "", true, false, std::move(render)}; }
};

inline nlohmann::json timeJson(int64_t us) {
    return {{"us", us}};
}

} // namespace server
