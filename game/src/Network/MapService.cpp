/*
 * Sends the requests about a land's map and its cloud storage, and decodes the storage replies.
 * The route functions only wrap their arguments in JSON and return a pending response. Once such a
 * response has delivered its body, readStorage turns the text into one of four outcomes. saveMap
 * posts a body assembled by hand, where the others go through Network::sendGame.
 */
#include "Network/MapService.hpp"

#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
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

// The base64 text goes between the quotes without JSON escaping, so it must hold no quote,
// backslash or line break. Land (3, -2) starts the body with "coo_land": [3,-2].
std::string saveMapBody(sf::Vector2i cooLand, const std::string& base64) {
    return "{\"coo_land\": [" + std::to_string(cooLand.x) + "," + std::to_string(cooLand.y) + "],\n\"save\":\"" +
           base64 + "\"}";
}

http::PendingResponse saveMap(sf::Vector2i cooLand, const std::string& base64) {
    return GameClient::get()->post(GameClient::Server::Game, kSaveMap, saveMapBody(cooLand, base64));
}

StorageReply readStorage(std::string_view route, const std::string& body) {
    StorageReply reply;
    const Reply::Body parsed = Reply::classify(body);
    if (parsed.kind == Reply::Kind::Refusal) {
        reply.kind = StorageReply::Kind::Refused;
        reply.errorId = parsed.detail;
        return reply;
    }
    // Decoded into locals first, so a failure halfway leaves no partial storage in the reply.
    CloudStorage storage;
    sf::Time serverTime;
    if (!Reply::guard(route, [&] {
            const json& obj = Reply::expectObject(parsed);
            serverTime = Reply::time(obj, "server_time");
            storage = Reply::cloudStorage(obj, "storage");
        })) {
        // An empty body or an object without "error" counts as accepted even though no storage
        // could be read from it. Broken JSON, or a value such as [1], is Unusable.
        const bool accepted = parsed.kind == Reply::Kind::Empty || parsed.kind == Reply::Kind::Object;
        reply.kind = accepted ? StorageReply::Kind::AcceptedUnreadable : StorageReply::Kind::Unusable;
        return reply;
    }
    reply.kind = StorageReply::Kind::Storage;
    reply.storage = std::move(storage);
    reply.serverTime = serverTime;
    return reply;
}

} // namespace MapService
