#pragma once

// The game server's "/world_map/" routes.

#include "gui/String.hpp"
#include "http/AsyncResponse.hpp"

#include <SFML/System/Vector2.hpp>

namespace WorldMapService {

http::PendingResponse getWorldMap();
http::PendingResponse getMainMapCoo();
http::PendingResponse getOnTheRoadVehicles();
http::PendingResponse getAllMapCoo();
http::PendingResponse getMapInfo(sf::Vector2i cooTile);
http::PendingResponse buyLand(sf::Vector2i cooTile);
http::PendingResponse leaveLand(sf::Vector2i cooLand);
http::PendingResponse changeLandName(sf::Vector2i cooLand, const gui::String& name);

} // namespace WorldMapService
