#include "Network/MapService.hpp"

#include "Network/GameClient.hpp"
#include "Send.hpp"
#include "Utils/jsonConverter.hpp"

#include <nlohmann/json.hpp>

namespace MapService {
using nlohmann::json;

http::PendingResponse getMap(sf::Vector2i cooLand) {
    return Network::sendGame(kGetMap, json(cooLand));
}

http::PendingResponse getStorage() {
    return Network::sendGame(kGetStorage);
}

http::PendingResponse addStorageSlot(int nbSlot) {
    return Network::sendGame(kAddStorageSlot, json(nbSlot));
}

http::PendingResponse addAvailableItemsInCloudStorage(const Inventory& inv) {
    return Network::sendGame(kAddAvailableItemsInStorage, json{{"inv", inv}});
}

http::PendingResponse removeAvailableItemsFromCloudStorage(const Inventory& inv) {
    return Network::sendGame(kRemoveAvailableItemsFromStorage, json{{"inv", inv}});
}

http::PendingResponse swapAvailableItemsFromCloudStorage(const Inventory& invToRemove, const Inventory& invToAdd) {
    return Network::sendGame(kSwapAvailableItemsFromStorage,
                             json{{"inv_to_add", invToAdd}, {"inv_to_remove", invToRemove}});
}

std::string saveMapBody(sf::Vector2i cooLand, const std::string& base64) {
    return "{\"coo_land\": [" + std::to_string(cooLand.x) + "," + std::to_string(cooLand.y) + "],\n\"save\":\"" +
           base64 + "\"}";
}

http::PendingResponse saveMap(sf::Vector2i cooLand, const std::string& base64) {
    return GameClient::get()->post(GameClient::Server::Game, kSaveMap, saveMapBody(cooLand, base64));
}

} // namespace MapService
