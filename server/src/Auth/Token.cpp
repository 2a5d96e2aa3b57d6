/*
 * Makes and reads HS256 JSON Web Tokens, built as header.payload.signature with each part in
 * unpadded base64url. readToken checks shape, header, signature, claims and expiry in that order
 * and gives nullopt at the first failure. It knows nothing of the account itself: comparing the
 * token version with the stored one is left to the caller.
 */
#include "server/Auth/Token.hpp"

#include "server/Util/Crypto.hpp"

#include "Utils/Base64.hpp"

#include <nlohmann/json.hpp>

#include <charconv>

namespace server::auth {
namespace {

const std::string& headerPart() {
    // readToken compares this text as a whole, so a token naming another algorithm fails without
    // its header being parsed.
    static const std::string h = base64url_encode_unpadded(R"({"alg":"HS256","typ":"JWT"})");
    return h;
}

} // namespace

std::string makeToken(std::string_view secret, const TokenClaims& claims) {
    nlohmann::json payload = {{"exp", claims.expiresAt},
                              {"iat", claims.issuedAt},
                              {"sub", std::to_string(claims.accountId)},
                              {"ver", claims.tokenVersion}};
    std::string signingInput = headerPart() + "." + base64url_encode_unpadded(payload.dump());
    return signingInput + "." + base64url_encode_unpadded(crypto::hmacSha256(secret, signingInput));
}

std::optional<TokenClaims> readToken(std::string_view secret, std::string_view token, int64_t nowSeconds) {
    if (token.empty() || token.size() > kMaxTokenBytes)
        return std::nullopt;
    size_t dot1 = token.find('.');
    if (dot1 == std::string_view::npos)
        return std::nullopt;
    // Exactly two dots are accepted: a second must exist and a third must not.
    size_t dot2 = token.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos)
        return std::nullopt;
    if (token.substr(0, dot1) != headerPart())
        return std::nullopt;
    // For "h.p.s" the signed text is "h.p", the same text makeToken signs.
    std::string_view signingInput = token.substr(0, dot2);
    auto sig = base64_decode_strict(token.substr(dot2 + 1), Base64Form::UrlUnpadded);
    // Checked before the payload is decoded, so the JSON parser sees nothing that was not signed
    // with this secret.
    if (!sig || !crypto::equalConstantTime(*sig, crypto::hmacSha256(secret, signingInput)))
        return std::nullopt;
    auto payloadText = base64_decode_strict(token.substr(dot1 + 1, dot2 - dot1 - 1), Base64Form::UrlUnpadded);
    if (!payloadText)
        return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which is not an object either.
    auto p = nlohmann::json::parse(*payloadText, nullptr, false);
    if (!p.is_object())
        return std::nullopt;
    auto isInt = [&](const char* k) { return p.contains(k) && p[k].is_number_integer(); };
    if (!isInt("exp") || !isInt("iat") || !isInt("ver") || !p.contains("sub") || !p["sub"].is_string())
        return std::nullopt;
    TokenClaims c;
    const std::string sub = p["sub"].get<std::string>();
    auto [end, ec] = std::from_chars(sub.data(), sub.data() + sub.size(), c.accountId);
    // The whole text must be one number without a leading zero: "12x", "012" and "0" are refused.
    if (ec != std::errc() || end != sub.data() + sub.size() || sub.empty() || sub[0] == '0')
        return std::nullopt;
    c.expiresAt = p["exp"].get<int64_t>();
    c.issuedAt = p["iat"].get<int64_t>();
    c.tokenVersion = p["ver"].get<int64_t>();
    // A token expiring in the current second has already expired.
    if (c.expiresAt <= nowSeconds)
        return std::nullopt;
    return c;
}

} // namespace server::auth
