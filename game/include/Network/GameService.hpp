#pragma once

// The game server's "/game/" routes: successes, the item list, leader boards and the chat.

#include "http/AsyncResponse.hpp"

#include <SFML/System/Time.hpp>

#include <string>

namespace GameService {

// The routes, as the server names them.
inline constexpr const char kSetSuccess[] = "/game/set_success";
inline constexpr const char kRequestSuccessReward[] = "/game/request_success_reward";
inline constexpr const char kGetSuccesses[] = "/game/get_successes";
inline constexpr const char kGetItemTypes[] = "/game/get_item_types";
inline constexpr const char kGetProfitLeaderBoard[] = "/game/get_profit_leader_board";
inline constexpr const char kGetBestSellerLeaderBoard[] = "/game/get_best_seller_leader_board";
inline constexpr const char kGetBestBuyerLeaderBoard[] = "/game/get_best_buyer_leader_board";
inline constexpr const char kGetChat[] = "/game/get_chat";
inline constexpr const char kPostChatMessage[] = "/game/post_chat_message";
inline constexpr const char kClearChat[] = "/game/clear_chat";
inline constexpr const char kDeleteChatMessage[] = "/game/delete_chat_message";

http::PendingResponse setSuccess(std::string successId);
http::PendingResponse requestSuccessReward(std::string successId);
http::PendingResponse getSuccesses();
http::PendingResponse getItemTypes();
http::PendingResponse getProfitLeaderBoard();
http::PendingResponse getBestSellerLeaderBoard();
http::PendingResponse getBestBuyerLeaderBoard();
http::PendingResponse getChat();
http::PendingResponse postChatMessage(std::string message);
// The moderation routes; the password is what the moderator typed.
http::PendingResponse requestClearChat(std::string pwd);
http::PendingResponse deleteChatMessage(sf::Time postTime, std::string pwd);

} // namespace GameService
