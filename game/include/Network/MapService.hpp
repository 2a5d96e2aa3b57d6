#pragma once

// The game server's "/map/" routes: one land and the player's cloud storage.

#include "Item/Inventory.hpp"
#include "http/AsyncResponse.hpp"

#include <SFML/System/Vector2.hpp>

#include <string>

namespace MapService {

http::PendingResponse getMap(sf::Vector2i cooLand);
http::PendingResponse getStorage();
// Positive adds slots, negative removes them.
http::PendingResponse addStorageSlot(int nbSlot);
http::PendingResponse addAvailableItemsInCloudStorage(const Inventory& inv);
http::PendingResponse removeAvailableItemsFromCloudStorage(const Inventory& inv);
http::PendingResponse swapAvailableItemsFromCloudStorage(const Inventory& invToRemove, const Inventory& invToAdd);
// The body is written by hand: {"coo_land": [x,y],\n"save":"<base64>"}.
http::PendingResponse saveMap(sf::Vector2i cooLand, const std::string& base64);

// The save_map body, byte for byte.
std::string saveMapBody(sf::Vector2i cooLand, const std::string& base64);

} // namespace MapService
