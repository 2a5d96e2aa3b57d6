#pragma once

#include "Utils/InputBounds.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::auth {

struct TokenClaims {
    uint64_t accountId = 0;
    int64_t tokenVersion = 0;
    int64_t issuedAt = 0;  // Unix seconds
    int64_t expiresAt = 0; // Unix seconds
};

// HS256 JWT: base64url(header).base64url(payload).base64url(signature), no padding.
std::string makeToken(std::string_view secret, const TokenClaims& claims);

// Checks the fixed header, the signature (constant time) and the expiry; the caller checks the
// account and its token version.
std::optional<TokenClaims> readToken(std::string_view secret, std::string_view token, int64_t nowSeconds);

} // namespace server::auth
