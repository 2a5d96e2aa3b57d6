#pragma once

// The authentication server's two sign-in routes, with the plain header.

#include "gui/String.hpp"
#include "http/AsyncResponse.hpp"

#include <string>

namespace ConnectionService {

// The routes, as the server names them.
inline constexpr const char kSignIn[] = "/qm/sign_in";
inline constexpr const char kSignInWithJwt[] = "/qm/sign_in_with_jwt";

// "/qm/sign_in": {"email", "password"}, the texts as typed.
http::PendingResponse signInQmAccount(gui::String email, gui::String password);
// "/qm/sign_in_with_jwt": the token as a bare JSON string.
http::PendingResponse SignInWithJwt(std::string jwt);

} // namespace ConnectionService
