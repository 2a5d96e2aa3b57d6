#pragma once

// The sign-in scene's readers of its three replies, from the body alone. Sign-in bodies carry tokens and a parse
// error's text quotes the body, so a fault names only its kind, never the body.

#include "Network/Reply.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <string>

namespace LoginReplies {

// "/qm/sign_in": the token. Throws Reply::Malformed for any other body, a refusal included.
std::string readSignIn(const Reply::Body& body);

// "/qm/sign_in_with_jwt": the renewed token and the account's id; throws Reply::Malformed for any other body.
struct Session {
    std::string jwt;
    std::uint64_t userId = 0;
};
Session readSession(const Reply::Body& body);

// "/world_map/get_main_map_coo_for_user": the land the game opens on; throws Reply::Malformed for any other body.
sf::Vector2i readMainLand(const std::string& text);

} // namespace LoginReplies
