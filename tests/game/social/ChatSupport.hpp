#pragma once

// Chat replies as the server writes them, for the chat's tests.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace social_test {

struct ChatLine {
    std::uint64_t id = 1;
    std::string pseudo = "Someone";
    std::string message = "hello";
    std::int64_t timePostUs = 0;
    bool deleted = false;
};

inline nlohmann::json chatMessage(const ChatLine& line) {
    return {{"id", line.id},
            {"pseudo", line.pseudo},
            {"message", line.message},
            {"time_post", {{"us", line.timePostUs}}},
            {"deleted", line.deleted}};
}

// The body of a chat reply; `newestFirst` in the server's order.
inline nlohmann::json chatReply(std::int64_t serverTimeUs, const std::vector<ChatLine>& newestFirst) {
    nlohmann::json messages = nlohmann::json::array();
    for (const ChatLine& line : newestFirst)
        messages.push_back(chatMessage(line));
    return {{"server_time", {{"us", serverTimeUs}}}, {"chat", {{"messages", std::move(messages)}}}};
}

} // namespace social_test
