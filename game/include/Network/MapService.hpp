#pragma once

// The game server's "/map/" routes: one land and the player's cloud storage.

#include "Item/CloudStorage.hpp"
#include "Item/Inventory.hpp"
#include "http/AsyncResponse.hpp"

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>
#include <string_view>

namespace MapService {

// The routes, as the server names them.
inline constexpr const char kGetMap[] = "/map/get_map";
inline constexpr const char kGetStorage[] = "/map/get_storage";
inline constexpr const char kAddStorageSlot[] = "/map/add_storage_slot";
inline constexpr const char kAddAvailableItemsInStorage[] = "/map/add_available_items_in_storage";
inline constexpr const char kRemoveAvailableItemsFromStorage[] = "/map/remove_available_items_from_storage";
inline constexpr const char kSwapAvailableItemsFromStorage[] = "/map/swap_available_items_from_storage";
inline constexpr const char kSaveMap[] = "/map/save_map";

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

// A reply that carries the cloud storage: {"server_time": {"us": t}, "storage": {...}}, as "/map/get_storage"
// and the routes that take from or add to the storage send it.
struct StorageReply {
    enum class Kind {
        Storage,
        // {"error": id}: the server refused; `errorId` holds its text id.
        Refused,
        // Accepted (empty, or an object without "error"), but no storage or server time could be read from it:
        // whatever the request asked was done. Logged.
        AcceptedUnreadable,
        // Not JSON, or JSON that is not an object: logged.
        Unusable,
    };
    Kind kind = Kind::Unusable;
    std::string errorId;
    // For Storage.
    CloudStorage storage;
    sf::Time serverTime;
};
// `route` names the request in the log.
StorageReply readStorage(std::string_view route, const std::string& body);

} // namespace MapService
