// Request bodies as the server reads them before any route: the JSON scanner, parseBody, and the bearer token.
// The scanner takes every text the JSON library takes within its depth, and reports the library's members and
// elements; parseBody gives the library's value or nothing; a token made from any claims reads back as them.

#include "FuzzSupport.hpp"

#include "server/Auth/Token.hpp"
#include "server/Game/Routes.hpp"
#include "server/Util/JsonScan.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr int bodyDepth = 64;

// The deepest nesting of a text the JSON library took.
int depthOf(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

void checkScanner(const std::string& text) {
    const bool accepted = nlohmann::json::accept(text);
    const server::jsonscan::Scan scan = server::jsonscan::scan(text, bodyDepth);
    const auto body = server::game::parseBody(text);
    if (body) {
        fuzz::require(accepted, "parseBody gives only what the library takes");
        fuzz::require(*body == nlohmann::json::parse(text), "parseBody gives the library's value");
    }
    // The library ends its input at a NUL byte, the scanner refuses one: only NUL-free texts are compared.
    if (!accepted || text.find('\0') != std::string::npos)
        return;
    if (depthOf(text) > bodyDepth) {
        fuzz::require(!scan.valid && !body, "a body nested too deep is refused");
        return;
    }
    fuzz::require(scan.valid, "the scanner takes what the library takes");
    fuzz::require(body.has_value(), "parseBody takes what the library takes");
    const nlohmann::json value = nlohmann::json::parse(text);
    fuzz::require(scan.isObject == value.is_object() && scan.isArray == value.is_array(), "the scanner's kind");
    if (value.is_object()) {
        std::set<std::string> keys;
        for (const auto& m : scan.members) {
            keys.insert(m.key);
            fuzz::require(value.contains(m.key), "every scanned key is a key of the value");
        }
        fuzz::require(keys.size() == value.size(), "the scanner finds every key");
        for (const auto& m : scan.members)
            if (m.plainString)
                fuzz::require(m.value.size() >= 2 && m.value.front() == '"' && m.value.back() == '"',
                              "a plain string is quoted");
    }
    if (value.is_array()) {
        fuzz::require(scan.elements.size() == value.size(), "the scanner finds every element");
        for (std::size_t i = 0; i < value.size(); ++i)
            fuzz::require(nlohmann::json::parse(scan.elements[i]) == value[i], "an element's text is the element");
    }
}

void checkToken(const std::uint8_t* data, std::size_t size) {
    const std::string secret(32, '\x42');
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)server::auth::readToken(secret, text, 1'800'000'000);

    if (size < 32)
        return;
    server::auth::TokenClaims claims;
    std::memcpy(&claims.accountId, data, 8);
    std::memcpy(&claims.tokenVersion, data + 8, 8);
    std::memcpy(&claims.issuedAt, data + 16, 8);
    std::memcpy(&claims.expiresAt, data + 24, 8);
    const std::string token = server::auth::makeToken(secret, claims);
    // Account ids start at 1.
    if (claims.accountId == 0 || claims.expiresAt <= claims.issuedAt)
        return;
    const auto back = server::auth::readToken(secret, token, claims.issuedAt);
    fuzz::require(back && back->accountId == claims.accountId && back->tokenVersion == claims.tokenVersion &&
                      back->issuedAt == claims.issuedAt && back->expiresAt == claims.expiresAt,
                  "a token reads back as its claims before it expires");
    fuzz::require(!server::auth::readToken(std::string(32, '\x43'), token, claims.issuedAt),
                  "another secret refuses the token");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkScanner(std::string(reinterpret_cast<const char*>(data), size));
    checkToken(data, size);
    return 0;
}
