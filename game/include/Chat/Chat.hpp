#pragma once

// The process-wide copy of the game's one public chat: the messages of the last chat reply read, oldest first,
// with the server's clock at that reply. Every reply replaces the whole list (the server decides which and how
// many messages the chat holds); a reply that cannot be read whole changes nothing. The base scene counts the
// unseen messages for its badge, the chat window polls and draws from it. Main thread only.

#include "Network/LinkedRequests.hpp"
#include "Network/Reply.hpp"

#include <SFML/System/Time.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Chat {
public:
    struct Message {
        std::uint64_t idOwner = 0; // the poster's user id
        std::string pseudo;
        std::string message; // as typed, chat markup included
        sf::Time timePost;   // on the server's clock
        bool deleted = false;
    };

    // What a chat reply holds: the messages, oldest first, and the server's clock.
    struct Snapshot {
        sf::Time serverTime;
        std::vector<Message> messages;
    };

    // Called with a short reason when a reply cannot be read.
    using FailureHandler = std::function<void(const std::string& reason)>;

    static Chat& get();

    const sf::Time& getServerTime() const { return m_serverTime; }
    const std::vector<Message>& getMessages() const { return m_messages; }

    // The held messages posted strictly after the time, deleted ones included; all of them without a time.
    std::uint32_t getNbUnseenMsg(const std::optional<sf::Time>& time) const;

    // Appends the chat request, sent when the chain reaches it. A reply read whole replaces the model and the
    // chain goes on; otherwise the model stays, onFailed runs and the chain stops.
    void fetchMessages(LinkedRequests& chain, FailureHandler onFailed = {});

    // Replaces the model with the "messages" of a reply's "chat" object (newest first on the wire) when every
    // message reads; otherwise changes nothing and gives false.
    bool updateMessages(const nlohmann::json& chatJson, const sf::Time& serverTime);
    // The same from a whole reply body ("chat" and "server_time"), under Reply::guard for `route`: a body that
    // is not such a reply (a refusal included) is logged there and gives false.
    bool updateFromReply(const Reply::Body& body, std::string_view route);

    // Reads a whole reply body ("chat" and "server_time"); throws Reply::Malformed for any other body, and for more
    // than chat_text::kMessagesPerReply messages or one longer than chat_text::kMaxMessageCodePoints.
    static Snapshot readReply(const Reply::Body& body);
    // Replaces the model with the snapshot.
    void apply(Snapshot snapshot);

    // Tests only: empty, as before the first reply.
    void resetForTests();

private:
    Chat() = default;

    sf::Time m_serverTime;
    std::vector<Message> m_messages;
};
