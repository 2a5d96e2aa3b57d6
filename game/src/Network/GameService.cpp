/*
 * Gives each game server request a function that passes a route and, where needed, a JSON body to
 * Network::sendGame, and returns the pending reply unread. Some bodies are a bare JSON string,
 * others an object with named keys.
 */
#include "Network/GameService.hpp"

#include "Network/GameClient.hpp"
#include "Send.hpp"
#include "Utils/jsonConverter.hpp"

#include <nlohmann/json.hpp>

namespace GameService {
using nlohmann::json;

http::PendingResponse setSuccess(std::string successId) {
    // The parentheses matter: with braces, nlohmann::json can take the text as a list and build an
    // array of one element.
    return Network::sendGame(kSetSuccess, json(std::move(successId)));
}

http::PendingResponse requestSuccessReward(std::string successId) {
    return Network::sendGame(kRequestSuccessReward, json{{"success", std::move(successId)}});
}

http::PendingResponse getSuccesses() {
    return Network::sendGame(kGetSuccesses);
}

http::PendingResponse getItemTypes() {
    return Network::sendGame(kGetItemTypes);
}

http::PendingResponse getProfitLeaderBoard() {
    return Network::sendGame(kGetProfitLeaderBoard);
}

http::PendingResponse getBestSellerLeaderBoard() {
    return Network::sendGame(kGetBestSellerLeaderBoard);
}

http::PendingResponse getBestBuyerLeaderBoard() {
    return Network::sendGame(kGetBestBuyerLeaderBoard);
}

http::PendingResponse getChat() {
    return Network::sendGame(kGetChat);
}

http::PendingResponse postChatMessage(std::string message) {
    return Network::sendGame(kPostChatMessage, json{{"message", std::move(message)}});
}

http::PendingResponse requestClearChat(std::string pwd) {
    return Network::sendGame(kClearChat, json(std::move(pwd)));
}

http::PendingResponse deleteChatMessage(sf::Time postTime, std::string pwd) {
    // The JSON library has no form of its own for sf::Time, so this line needs a conversion from
    // the included headers.
    return Network::sendGame(kDeleteChatMessage, json{{"post_time", postTime}, {"password", std::move(pwd)}});
}

} // namespace GameService
