// Provisional: replaced by the chat.
#include "Chat/Chat.hpp"

#include "Network/GameService.hpp"

Chat& Chat::get() {
    static Chat chat;
    return chat;
}

void Chat::fetchMessages(LinkedRequests& chain) {
    chain.addAsyncTask(
        GameService::getChat(), [](const http::Response&) { return true; }, 200);
}

std::uint32_t Chat::getNbUnseenMsg(const std::optional<sf::Time>& time) const {
    (void)time;
    return m_nbUnseen;
}
