#include "Scenes/LoginReplies.hpp"

#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace LoginReplies {
namespace {

// The object of a sign-in reply. These bodies carry tokens, and a parse error's text quotes the body: only the kind of
// fault is kept.
const nlohmann::json& signInObject(const Reply::Body& body) {
    if (body.kind == Reply::Kind::Malformed)
        throw Reply::Malformed(body.value.is_null() ? "the body is not JSON" : "\"error\" is not a text");
    if (!body.value.is_object())
        throw Reply::Malformed("the body is not a JSON object");
    return body.value;
}

// The token of a sign-in reply, sent with every later request.
std::string tokenOf(const nlohmann::json& reply) {
    std::string jwt = Reply::text(reply, "jwt");
    if (jwt.size() > kMaxTokenBytes)
        throw Reply::Malformed("\"jwt\" longer than " + std::to_string(kMaxTokenBytes) + " bytes");
    return jwt;
}

} // namespace

std::string readSignIn(const Reply::Body& body) {
    return tokenOf(signInObject(body));
}

Session readSession(const Reply::Body& body) {
    const nlohmann::json& reply = signInObject(body);
    return {tokenOf(reply), Reply::u64(reply, "user_id")};
}

sf::Vector2i readMainLand(const std::string& text) {
    return Reply::vector2i(Reply::parseObject(text), "main_land");
}

} // namespace LoginReplies
