/*
 * Keeps the chat's messages and the server time they came with, replacing both together from a
 * server reply. Reading is kept apart from storing: a reply is first read whole into a local
 * value, and the members change only once that succeeded, so an unusable reply leaves the previous
 * chat in place. A fetch queued on a request chain ends in the same read-then-apply path as a
 * reply handed in directly.
 */
#include "Chat/Chat.hpp"

#include "Network/GameService.hpp"
#include "Utils/ChatText.hpp"

#include <algorithm>
#include <string>

namespace {

// Code points of UTF-8 the JSON parser checked: the bytes that start one.
std::size_t codePoints(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are skipped: "é", the bytes C3 A9, counts as
    // 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Throws Reply::Malformed on the first message that does not read, and on more messages, or a longer one, than the
// server posts: each one is parsed and laid out.
std::vector<Chat::Message> readMessages(const nlohmann::json& chatJson) {
    const nlohmann::json& array = Reply::array(chatJson, "messages");
    // Checked before the reserve and the loop, so an oversized array costs no message parsing.
    if (array.size() > chat_text::kMessagesPerReply)
        throw Reply::Malformed("\"messages\" holds " + std::to_string(array.size()) + " messages, more than " +
                               std::to_string(chat_text::kMessagesPerReply));
    std::vector<Chat::Message> messages;
    messages.reserve(array.size());
    // Walks the array backwards: messages are stored in the reverse of the reply's order.
    for (auto it = array.rbegin(); it != array.rend(); ++it) {
        Chat::Message m;
        m.idOwner = Reply::u64(*it, "id");
        m.pseudo = Reply::text(*it, "pseudo");
        m.message = Reply::text(*it, "message");
        if (codePoints(m.message) > chat_text::kMaxMessageCodePoints)
            throw Reply::Malformed("\"message\" longer than " + std::to_string(chat_text::kMaxMessageCodePoints) +
                                   " characters");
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
    // Strictly later: a message posted exactly at `time` counts as seen. Deleted messages are
    // counted too.
    return static_cast<std::uint32_t>(
        std::count_if(m_messages.begin(), m_messages.end(), [&](const Message& m) { return m.timePost > *time; }));
}

void Chat::fetchMessages(LinkedRequests& chain, FailureHandler onFailed) {
    chain.addAsyncTask(
        std::function<http::PendingResponse()>(&GameService::getChat),
        [this, onFailed](const http::Response& r) {
            // On failure the stored chat is unchanged; `onFailed` may be empty, hence the test
            // before the call.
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
    // Any read error becomes false before either member is touched.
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

// Replaces the list rather than merging, so messages absent from the snapshot disappear.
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

// The instance from get() lasts for the whole run, so its state would otherwise carry over from
// one test to the next.
void Chat::resetForTests() {
    m_serverTime = sf::Time::Zero;
    m_messages.clear();
}
