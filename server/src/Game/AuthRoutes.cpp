/*
 * Answers the two sign-in requests, one with e-mail and password and one with an earlier token,
 * and gives a fresh token for either. Malformed bodies get a bad request, and wrong credentials a
 * plain 401 that does not say what was wrong. Both check against the account row, so the stored
 * password and token version decide.
 */
#include "server/Auth/Token.hpp"
#include "server/Game/Accounts.hpp"
#include "server/Game/Routes.hpp"

namespace server::game {
namespace {

// nowUs is in microseconds and the claims in seconds, hence the division; the lifetime is added in
// seconds.
std::string issueToken(ServerContext& s, const Account& a, int64_t nowUs) {
    auth::TokenClaims c;
    c.accountId = a.id;
    c.tokenVersion = a.tokenVersion;
    c.issuedAt = nowUs / 1'000'000;
    c.expiresAt = c.issuedAt + s.config.tokenLifetimeS;
    return auth::makeToken(s.config.tokenSecret, c);
}

Reply signIn(RequestContext& rc, const nlohmann::json& body) {
    if (!body.is_object() || !body.contains("email") || !body.contains("password") || !body["email"].is_string() ||
        !body["password"].is_string())
        return badRequest();
    const std::string email = body["email"].get<std::string>();
    const std::string password = body["password"].get<std::string>();
    // Bounds the input before it reaches the limiter, the database or the key derivation.
    if (email.size() > 254 || password.size() > 1024)
        return badRequest();
    ServerContext& s = rc.server;
    // Unknown e-mails are limited and answered exactly as known ones, so neither the reply nor
    // its time tells whether an account exists.
    const std::string key = normaliseEmail(email);
    if (!s.signInLimits.begin(key, rc.peer, rc.nowUs))
        return {429, nlohmann::json{{"error", "Too many attempts, try again later"}}.dump(), true, true, {}};
    // Reached after the limiter has agreed, so a refused attempt costs neither a lookup nor a
    // derivation.
    auto acc = findAccountByEmail(rc.tx, email);
    bool ok = false;
    if (acc && acc->password)
        ok = auth::verifyPassword(*acc->password, password);
    else
        auth::verifyDummy(s.config.pbkdf2Iterations);
    if (!ok)
        return Reply::code(401);
    // ok can be true just when acc holds an account, so *acc below is valid.
    s.signInLimits.succeeded(key, rc.peer);
    return Reply::json({{"jwt", issueToken(s, *acc, rc.nowUs)}});
}

// The body is a bare JSON string. The new token's lifetime counts from now, so regular use keeps a
// player signed in.
Reply signInWithJwt(RequestContext& rc, const nlohmann::json& body) {
    if (!body.is_string())
        return badRequest();
    const std::string token = body.get<std::string>();
    if (token.size() > kMaxTokenBytes)
        return badRequest();
    auto claims = auth::readToken(rc.server.config.tokenSecret, token, rc.nowUs / 1'000'000);
    if (!claims)
        return Reply::code(401);
    auto acc = findAccountById(rc.tx, claims->accountId);
    // A password change or a ban raises the stored version: a token with version 3 fails once the
    // account is at 4. Accounts without a password are refused too.
    if (!acc || acc->tokenVersion != claims->tokenVersion || !acc->password)
        return Reply::code(401);
    // A banned account still signs in; the ban shows at the main-land lookup.
    return Reply::json({{"jwt", issueToken(rc.server, *acc, rc.nowUs)}, {"user_id", acc->id}});
}

} // namespace

// Neither handler writes to the database, so both ask for Mode::Read; one that did should ask for
// Mode::Write and take the lock at the start.
void addAuthRoutes(std::vector<Route>& t) {
    t.push_back({"/qm/sign_in", Port::Auth, true, 64 * 1024, db::Mode::Read, false, signIn, {}});
    t.push_back({"/qm/sign_in_with_jwt", Port::Auth, true, 64 * 1024, db::Mode::Read, false, signInWithJwt, {}});
}

} // namespace server::game
