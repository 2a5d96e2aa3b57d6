#pragma once

// The route functions' shortcut to GameClient::post for a game-server route with a JSON body or none.

#include "Network/GameClient.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace Network {

inline http::PendingResponse sendGame(std::string_view route, const std::optional<nlohmann::json>& body = {}) {
    if (!body)
        return GameClient::get()->post(GameClient::Server::Game, route);
    return GameClient::get()->post(GameClient::Server::Game, route, dumpBody(*body));
}

} // namespace Network
