#include "Scenes/LoginReplies.hpp"

#include <nlohmann/json.hpp>

namespace LoginReplies {
namespace {

const nlohmann::json& signInObject(const Reply::Body& body) {
    if (body.kind == Reply::Kind::Malformed)
        throw Reply::Malformed(body.value.is_null() ? "the body is not JSON" : "\"error\" is not a text");
    if (!body.value.is_object())
        throw Reply::Malformed("the body is not a JSON object");
    return body.value;
}

} // namespace

std::string readSignIn(const Reply::Body& body) {
    return Reply::text(signInObject(body), "jwt");
}

Session readSession(const Reply::Body& body) {
    const nlohmann::json& reply = signInObject(body);
    return {Reply::text(reply, "jwt"), Reply::u64(reply, "user_id")};
}

sf::Vector2i readMainLand(const std::string& text) {
    return Reply::vector2i(Reply::parseObject(text), "main_land");
}

} // namespace LoginReplies
