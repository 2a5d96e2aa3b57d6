/*
 * Posts the sign-in requests to the authentication server, with an email and password or with a
 * token, and returns the pending reply without waiting.
 */
#include "Network/ConnectionService.hpp"

#include "Network/GameClient.hpp"

#include <nlohmann/json.hpp>

namespace ConnectionService {

using nlohmann::json;

http::PendingResponse signInQmAccount(gui::String email, gui::String password) {
    const json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    return GameClient::get()->post(GameClient::Server::Auth, kSignIn, dumpBody(body));
}

// The body is a bare JSON string, not an object.
http::PendingResponse SignInWithJwt(std::string jwt) {
    return GameClient::get()->post(GameClient::Server::Auth, kSignInWithJwt, dumpBody(json(std::move(jwt))));
}

} // namespace ConnectionService
