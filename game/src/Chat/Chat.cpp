#include "Chat/Chat.hpp"

#include "Network/GameService.hpp"

#include <algorithm>

namespace {

// Throws Reply::Malformed on the first message that does not read.
std::vector<Chat::Message> readMessages(const nlohmann::json& chatJson) {
    const nlohmann::json& array = Reply::array(chatJson, "messages");
    std::vector<Chat::Message> messages;
    messages.reserve(array.size());
    for (auto it = array.rbegin(); it != array.rend(); ++it) {
        Chat::Message m;
        m.idOwner = Reply::u64(*it, "id");
        m.pseudo = Reply::text(*it, "pseudo");
        m.message = Reply::text(*it, "message");
        m.timePost = Reply::time(*it, "time_post");
        m.deleted = Reply::boolean(*it, "deleted");
        messages.push_back(std::move(m));
    }
    return messages;
}

} // namespace

Chat& Chat::get() {
    static Chat chat;
    return chat;
}

std::uint32_t Chat::getNbUnseenMsg(const std::optional<sf::Time>& time) const {
    if (!time)
        return static_cast<std::uint32_t>(m_messages.size());
    return static_cast<std::uint32_t>(
        std::count_if(m_messages.begin(), m_messages.end(), [&](const Message& m) { return m.timePost > *time; }));
}

void Chat::fetchMessages(LinkedRequests& chain, FailureHandler onFailed) {
    chain.addAsyncTask(
        std::function<http::PendingResponse()>(&GameService::getChat),
        [this, onFailed](const http::Response& r) {
            if (updateFromReply(Reply::classify(r.text), GameService::kGetChat))
                return true;
            if (onFailed)
                onFailed(std::string("Unusable reply to ") + GameService::kGetChat);
            return false;
        },
        200);
}

bool Chat::updateMessages(const nlohmann::json& chatJson, const sf::Time& serverTime) {
    std::vector<Message> messages;
    try {
        messages = readMessages(chatJson);
    } catch (const std::exception&) {
        return false;
    }
    m_serverTime = serverTime;
    m_messages = std::move(messages);
    return true;
}

Chat::Snapshot Chat::readReply(const Reply::Body& body) {
    const nlohmann::json& obj = Reply::expectObject(body);
    Snapshot snapshot;
    snapshot.serverTime = Reply::time(obj, "server_time");
    snapshot.messages = readMessages(Reply::object(obj, "chat"));
    return snapshot;
}

void Chat::apply(Snapshot snapshot) {
    m_serverTime = snapshot.serverTime;
    m_messages = std::move(snapshot.messages);
}

bool Chat::updateFromReply(const Reply::Body& body, std::string_view route) {
    Snapshot snapshot;
    if (!Reply::guard(route, [&] { snapshot = readReply(body); }))
        return false;
    apply(std::move(snapshot));
    return true;
}

void Chat::resetForTests() {
    m_serverTime = sf::Time::Zero;
    m_messages.clear();
}
