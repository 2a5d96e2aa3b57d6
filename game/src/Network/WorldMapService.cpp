#include "Network/WorldMapService.hpp"

#include "Network/GameClient.hpp"
#include "Send.hpp"
#include "Utils/jsonConverter.hpp"

#include <nlohmann/json.hpp>

namespace WorldMapService {
using nlohmann::json;

http::PendingResponse getWorldMap() {
    return Network::sendGame("/world_map/get_world_map");
}

http::PendingResponse getMainMapCoo() {
    return Network::sendGame("/world_map/get_main_map_coo_for_user");
}

http::PendingResponse getOnTheRoadVehicles() {
    return Network::sendGame("/world_map/get_on_the_road_vehicles");
}

http::PendingResponse getAllMapCoo() {
    return Network::sendGame("/world_map/get_all_map_coo_for_user");
}

http::PendingResponse getMapInfo(sf::Vector2i cooTile) {
    return Network::sendGame("/world_map/get_map_info", json(cooTile));
}

http::PendingResponse buyLand(sf::Vector2i cooTile) {
    return Network::sendGame("/world_map/buy_land", json(cooTile));
}

http::PendingResponse leaveLand(sf::Vector2i cooLand) {
    return Network::sendGame("/world_map/leave_land", json(cooLand));
}

http::PendingResponse changeLandName(sf::Vector2i cooLand, const gui::String& name) {
    return Network::sendGame("/world_map/change_land_name", json{{"coo_land", cooLand}, {"name", name.toStdString()}});
}

} // namespace WorldMapService
