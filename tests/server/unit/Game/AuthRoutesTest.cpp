/*
 * Tests signing in by password and by token, the token check in front of the game routes, and the
 * rules for new accounts. Requests go through the route code in this process, against a server
 * fixture that already holds Alice and Bob with a token each. Time comes from the fixture's clock,
 * which the tests move by hand to end a block or outlive a token. Bans and password changes are
 * written straight to the database, and the next request must show their effect.
 */
#include "server/Auth/Token.hpp"
#include "server/Game/Accounts.hpp"
#include "server/Game/Routes.hpp"
#include "RouteFixture.hpp"

namespace server::test {
namespace {

TEST_F(RouteTest, SignInTable) {
    struct Case {
        const char* what;
        std::string body;
        int status;
        bool jwt;
    };
    // A body of the wrong shape or size gives 400, while a well-formed one that matches no account
    // and password gives 401 with an empty body, the same for an unknown e-mail as for a wrong
    // password. Failures are counted per e-mail: two rows fail under Alice's exact address, below
    // the five that block it, so further failing rows for her could turn a 401 into 429.
    const Case cases[] = {
        {"right password", R"({"email":"alice@example.org","password":"password123"})", 200, true},
        {"e-mail in capitals", R"({"email":"ALICE@Example.org","password":"password123"})", 200, true},
        {"wrong password", R"({"email":"alice@example.org","password":"password124"})", 401, false},
        {"password not trimmed", R"({"email":"alice@example.org","password":"password123 "})", 401, false},
        {"e-mail not trimmed", R"({"email":" alice@example.org","password":"password123"})", 401, false},
        {"unknown e-mail", R"({"email":"carol@example.org","password":"password123"})", 401, false},
        {"no body", "", 400, false},
        {"not JSON", "{email", 400, false},
        {"array", "[]", 400, false},
        {"password a number", R"({"email":"alice@example.org","password":123})", 400, false},
        {"password too long", R"({"email":"alice@example.org","password":")" + std::string(1025, 'x') + "\"}", 400,
         false},
        {"e-mail too long", R"({"email":")" + std::string(255, 'x') + R"(","password":"x"})", 400, false},
    };
    for (const auto& c : cases) {
        Reply r = call("/qm/sign_in", std::optional<std::string>(c.body), "");
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.jwt) {
            // The clock counts microseconds and token times are in seconds, hence the division.
            auto claims = auth::readToken(srv.ctx().config.tokenSecret, json::parse(r.body)["jwt"].get<std::string>(),
                                          srv.clock().nowUs() / 1'000'000);
            ASSERT_TRUE(claims) << c.what;
            EXPECT_EQ(claims->accountId, alice);
        } else if (c.status == 401) {
            EXPECT_EQ(r.body, "") << c.what;
        }
    }
}

TEST_F(RouteTest, SignInLimitBlocksTheSixthAttemptForTenMinutes) {
    const std::string wrong = R"({"email":"bob@example.org","password":"nope-nope"})";
    const std::string right = R"({"email":"bob@example.org","password":"password123"})";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(call("/qm/sign_in", std::optional<std::string>(wrong), "").status, 401);
    // The right password is refused as well: once blocked, the answer no longer depends on what is
    // sent, so it does not reveal a correct guess.
    Reply blocked = call("/qm/sign_in", std::optional<std::string>(right), "");
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(errorOf(blocked), "Too many attempts, try again later");
    // Another e-mail is not affected.
    EXPECT_EQ(
        call("/qm/sign_in", std::optional<std::string>(R"({"email":"alice@example.org","password":"password123"})"), "")
            .status,
        200);
    // The clock stood still during the failures, so they share one time and the window ends
    // exactly ten minutes later.
    srv.clock().advance(kTenMinutesUs);
    EXPECT_EQ(call("/qm/sign_in", std::optional<std::string>(right), "").status, 200);
}

TEST_F(RouteTest, NonPlayerAccountCannotSignIn) {
    uint64_t id = db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        return game::createAccount(srv.ctx(), tx, "bot@example.org", "Robot", std::nullopt, srv.clock().nowUs());
    });
    EXPECT_GT(id, 0u);
    EXPECT_EQ(
        call("/qm/sign_in", std::optional<std::string>(R"({"email":"bot@example.org","password":""})"), "").status,
        401);
    // Even a token issued for this account by the fixture is refused, so the password check is not
    // the one thing keeping it out.
    EXPECT_EQ(call("/qm/sign_in_with_jwt", json(srv.tokenFor(id)), "").status, 401);
}

TEST_F(RouteTest, SignInWithJwtRenewsAndRevocationEndsIt) {
    Reply r = call("/qm/sign_in_with_jwt", json(aliceToken), "");
    ASSERT_EQ(r.status, 200);
    auto j = json::parse(r.body);
    EXPECT_EQ(j["user_id"], alice);
    EXPECT_TRUE(j["jwt"].is_string());

    // The body is the token itself as a JSON string. A string that is no good token gives 401,
    // while an object in its place is a malformed request and gives 400.
    EXPECT_EQ(call("/qm/sign_in_with_jwt", json(aliceToken + "x"), "").status, 401);
    EXPECT_EQ(call("/qm/sign_in_with_jwt", std::optional<std::string>("{}"), "").status, 400);

    // A ban still signs in (the ban shows at the main-land lookup) but revokes older tokens.
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) { game::setBanned(tx, bob, true); });
    // Bob's first token dates from before the ban and is dead, while one issued after it still
    // signs in.
    EXPECT_EQ(call("/qm/sign_in_with_jwt", json(bobToken), "").status, 401);
    Reply banned = call("/qm/sign_in_with_jwt", json(srv.tokenFor(bob)), "");
    EXPECT_EQ(banned.status, 200);
    // A banned player's current token: 401 with an empty body on the main-land lookup only.
    const std::string bannedToken = srv.tokenFor(bob);
    EXPECT_EQ(call("/game/get_chat", std::nullopt, bannedToken).status, 403);
    EXPECT_EQ(call("/map/get_storage", std::nullopt, bannedToken).status, 403);
    Reply lookup = call("/world_map/get_main_map_coo_for_user", std::nullopt, bannedToken);
    EXPECT_EQ(lookup.status, 401);
    EXPECT_EQ(lookup.body, "");
    // A revoked or bad token there is still 403, since 401 would read as banned.
    EXPECT_EQ(call("/world_map/get_main_map_coo_for_user", std::nullopt, bobToken).status, 403);
    // The token itself is judged before the ban: an altered token of a banned player gets 403, not
    // the 401 that means banned.
    EXPECT_EQ(call("/world_map/get_main_map_coo_for_user", std::nullopt, bannedToken + "x").status, 403);
    EXPECT_EQ(call("/world_map/get_main_map_coo_for_user", std::nullopt, aliceToken).status, 200);
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) { game::setBanned(tx, bob, false); });
    EXPECT_EQ(call("/world_map/get_main_map_coo_for_user", std::nullopt, srv.tokenFor(bob)).status, 200);

    // A new password revokes older tokens too. Alice's token was accepted a few lines above and
    // the clock has not moved since, so the change of password is what ends it.
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        game::setPassword(tx, alice, auth::makePasswordRecord("another-one", 1000));
    });
    EXPECT_EQ(call("/qm/sign_in_with_jwt", json(aliceToken), "").status, 401);
}

TEST_F(RouteTest, GameRoutesNeedAValidToken) {
    // Names a real account and has 100 seconds left, but is signed with a secret the server does
    // not use.
    auto other = [&] {
        auth::TokenClaims c{alice, 1, srv.clock().nowUs() / 1'000'000, srv.clock().nowUs() / 1'000'000 + 100};
        return auth::makeToken(std::string(32, 'z'), c);
    }();
    // Signed with the server's own secret, for an account id that does not exist: a good signature
    // alone must not be enough.
    auto ghost = [&] {
        auth::TokenClaims c{999, 1, srv.clock().nowUs() / 1'000'000, srv.clock().nowUs() / 1'000'000 + 100};
        return auth::makeToken(srv.ctx().config.tokenSecret, c);
    }();
    struct Case {
        const char* what;
        std::optional<std::string> header;
    };
    const Case cases[] = {{"no header", std::nullopt},
                          {"empty token", "Bearer "},
                          {"basic scheme", "Basic " + aliceToken},
                          {"other secret", "Bearer " + other},
                          {"unknown account", "Bearer " + ghost},
                          {"tampered", "Bearer x" + aliceToken},
                          {"no space after the scheme", "Bearer" + aliceToken},
                          {"two spaces", "Bearer  " + aliceToken},
                          {"other scheme of that length", "Bearex " + aliceToken}};
    // Walking the route table means a route added to the game port is covered without a change
    // here. One body serves for all of them, though some routes expect an object or a string; the
    // answer must still be 403 and not 400, so the token has to be checked before the body.
    for (const auto& route : game::routeTable()) {
        if (route.port != game::Port::Game)
            continue;
        for (const auto& c : cases) {
            Reply r = game::dispatch(srv.ctx(), route, c.header, "[0,0]").reply;
            EXPECT_EQ(r.status, 403) << route.path << ": " << c.what;
            EXPECT_EQ(errorOf(r), "Invalid token") << route.path << ": " << c.what;
        }
    }
    // The scheme is case-insensitive, as HTTP authentication schemes are.
    for (const char* scheme : {"Bearer ", "bearer ", "BEARER ", "bEaReR "})
        EXPECT_EQ(game::dispatch(srv.ctx(), *game::findRoute("/game/get_chat"), scheme + aliceToken, "").reply.status,
                  200)
            << scheme;
    // One second past the lifetime, counted from a token issued before the clock was moved; the
    // same token was accepted just above.
    srv.clock().advance((srv.ctx().config.tokenLifetimeS + 1) * 1'000'000);
    EXPECT_EQ(call("/game/get_chat", std::nullopt, aliceToken).status, 403);
}

TEST_F(RouteTest, AccountRulesAndStarterLands) {
    // The fixed world: (0,0) and (-1,0) went to Alice and Bob; the next nearest usable lands follow.
    std::vector<std::pair<int, int>> expected = {{-1, 1}, {1, -1}, {1, 0}};
    // The order of the list matters, as an account takes its land away from those that follow. The
    // expected lands run by rising q, then rising r: (-1,1), (1,-1), (1,0).
    for (size_t i = 0; i < expected.size(); ++i) {
        uint64_t id = srv.addAccount("p" + std::to_string(i) + "@example.org", "Player" + std::to_string(i));
        auto land = db::withTransaction(srv.ctx().db, db::Mode::Read, [&](db::Transaction& tx) {
            auto st = tx.prepare("SELECT l.q, l.r FROM accounts a JOIN lands l ON l.id = a.main_land WHERE a.id = ?");
            st->bind(1, id);
            st->step();
            return std::pair<int, int>(static_cast<int>(st->getInt(0)), static_cast<int>(st->getInt(1)));
        });
        EXPECT_EQ(land, expected[i]);
    }
    // Only a land below 40 % and an Ocean are left.
    EXPECT_THROW(srv.addAccount("late@example.org", "Late"), game::AccountError);
    EXPECT_THROW(srv.addAccount("ALICE@example.org", "Alice2"), game::AccountError);

    struct Text {
        const char* text;
        bool email, pseudo;
    };
    // The flags are the expected answers for e-mail and pseudo. An e-mail needs exactly one @ with
    // text before it and no space. A pseudo may hold digits, underscore and hyphen, but two
    // characters are too few, 21 are too many, and an accented letter is refused.
    const Text texts[] = {{"a@b", true, false},    {"ab", false, false},
                          {"a@@b", false, false},  {"@ab", false, false},
                          {"a b@c", false, false}, {"Bob_the-2nd", false, true},
                          {"héllo", false, false}, {"abcdefghijklmnopqrstu", false, false}};
    for (const auto& t : texts) {
        EXPECT_EQ(game::isValidEmail(t.text), t.email) << t.text;
        EXPECT_EQ(game::isValidPseudo(t.text), t.pseudo) << t.text;
    }
}

} // namespace
} // namespace server::test
