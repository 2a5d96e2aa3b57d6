#pragma once

// Provisional: replaced by the chat.
// The chat model: the chat request is sent and its reply only lets the chain go on; the unseen count is set by
// hand.

#include "Network/LinkedRequests.hpp"

#include <SFML/System/Time.hpp>

#include <cstdint>
#include <optional>

class Chat {
public:
    static Chat& get();

    // Appends the chat request; its reply always lets the chain go on.
    void fetchMessages(LinkedRequests& chain);
    // The number of held messages posted after the time, every held message when it is absent.
    std::uint32_t getNbUnseenMsg(const std::optional<sf::Time>& time) const;
    void setNbUnseenMsg(std::uint32_t n) { m_nbUnseen = n; }

private:
    std::uint32_t m_nbUnseen = 0;
};
