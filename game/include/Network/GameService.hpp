#pragma once

// The game server's "/game/" routes: successes, the item list, leader boards and the chat.

#include "http/AsyncResponse.hpp"

#include <SFML/System/Time.hpp>

#include <string>

namespace GameService {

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
