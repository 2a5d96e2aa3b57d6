/*
 * Posts the requests that read the world map and its vehicles, and those that buy, leave or rename
 * a land; as with the other Game routes, the returned response goes into a LinkedRequests chain.
 */
#pragma once

// The game server's "/world_map/" routes.

#include "gui/String.hpp"
#include "http/AsyncResponse.hpp"

#include <SFML/System/Vector2.hpp>

namespace WorldMapService {

// The routes, as the server names them.
inline constexpr const char kGetWorldMap[] = "/world_map/get_world_map";
inline constexpr const char kGetMainMapCooForUser[] = "/world_map/get_main_map_coo_for_user";
inline constexpr const char kGetOnTheRoadVehicles[] = "/world_map/get_on_the_road_vehicles";
inline constexpr const char kGetAllMapCooForUser[] = "/world_map/get_all_map_coo_for_user";
inline constexpr const char kGetMapInfo[] = "/world_map/get_map_info";
inline constexpr const char kBuyLand[] = "/world_map/buy_land";
inline constexpr const char kLeaveLand[] = "/world_map/leave_land";
inline constexpr const char kChangeLandName[] = "/world_map/change_land_name";

http::PendingResponse getWorldMap();
// In a chain that signs in first, pass this as a function, not as a ready response, so that post
// sees the new header.
http::PendingResponse getMainMapCoo();
http::PendingResponse getOnTheRoadVehicles();
http::PendingResponse getAllMapCoo();
http::PendingResponse getMapInfo(sf::Vector2i cooTile);
http::PendingResponse buyLand(sf::Vector2i cooTile);
http::PendingResponse leaveLand(sf::Vector2i cooLand);
// A step that calls this later must capture the name by value, since the caller's text may be gone
// by that frame.
http::PendingResponse changeLandName(sf::Vector2i cooLand, const gui::String& name);

} // namespace WorldMapService
