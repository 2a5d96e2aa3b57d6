#include "Network/GameService.hpp"

#include "Network/GameClient.hpp"
#include "Send.hpp"
#include "Utils/jsonConverter.hpp"

#include <nlohmann/json.hpp>

namespace GameService {
using nlohmann::json;

http::PendingResponse setSuccess(std::string successId) {
    return Network::sendGame("/game/set_success", json(std::move(successId)));
}

http::PendingResponse requestSuccessReward(std::string successId) {
    return Network::sendGame("/game/request_success_reward", json{{"success", std::move(successId)}});
}

http::PendingResponse getSuccesses() {
    return Network::sendGame("/game/get_successes");
}

http::PendingResponse getItemTypes() {
    return Network::sendGame("/game/get_item_types");
}

http::PendingResponse getProfitLeaderBoard() {
    return Network::sendGame("/game/get_profit_leader_board");
}

http::PendingResponse getBestSellerLeaderBoard() {
    return Network::sendGame("/game/get_best_seller_leader_board");
}

http::PendingResponse getBestBuyerLeaderBoard() {
    return Network::sendGame("/game/get_best_buyer_leader_board");
}

http::PendingResponse getChat() {
    return Network::sendGame("/game/get_chat");
}

http::PendingResponse postChatMessage(std::string message) {
    return Network::sendGame("/game/post_chat_message", json{{"message", std::move(message)}});
}

http::PendingResponse requestClearChat(std::string pwd) {
    return Network::sendGame("/game/clear_chat", json(std::move(pwd)));
}

http::PendingResponse deleteChatMessage(sf::Time postTime, std::string pwd) {
    return Network::sendGame("/game/delete_chat_message", json{{"post_time", postTime}, {"password", std::move(pwd)}});
}

} // namespace GameService
