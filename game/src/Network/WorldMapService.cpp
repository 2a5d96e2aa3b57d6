/*
 * Posts the world map requests through Network::sendGame and returns the pending responses.
 * Listing routes carry no body, and the routes about one tile or land send its coordinates as the
 * whole body.
 */
#include "Network/WorldMapService.hpp"

#include "Network/GameClient.hpp"
#include "Send.hpp"
#include "Utils/jsonConverter.hpp"

#include <nlohmann/json.hpp>

namespace WorldMapService {
using nlohmann::json;

http::PendingResponse getWorldMap() {
    return Network::sendGame(kGetWorldMap);
}

http::PendingResponse getMainMapCoo() {
    return Network::sendGame(kGetMainMapCooForUser);
}

http::PendingResponse getOnTheRoadVehicles() {
    return Network::sendGame(kGetOnTheRoadVehicles);
}

http::PendingResponse getAllMapCoo() {
    return Network::sendGame(kGetAllMapCooForUser);
}

http::PendingResponse getMapInfo(sf::Vector2i cooTile) {
    return Network::sendGame(kGetMapInfo, json(cooTile));
}

http::PendingResponse buyLand(sf::Vector2i cooTile) {
    return Network::sendGame(kBuyLand, json(cooTile));
}

http::PendingResponse leaveLand(sf::Vector2i cooLand) {
    return Network::sendGame(kLeaveLand, json(cooLand));
}

// Two values are needed here, so the body is an object; the name is converted to a std::string for
// the JSON library.
http::PendingResponse changeLandName(sf::Vector2i cooLand, const gui::String& name) {
    return Network::sendGame(kChangeLandName, json{{"coo_land", cooLand}, {"name", name.toStdString()}});
}

} // namespace WorldMapService
