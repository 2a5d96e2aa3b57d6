/*
 * Talks to a running server over verified TLS, as a client would, and checks statuses and exact
 * bodies on its two ports, one for sign-in and one for the game. The tests on the fixture share a
 * server, an account and a token made in the constructor. They cover the way from password to
 * token to game route, the choice between 404 and 405, size and nesting limits, and a save that
 * must come back unchanged.
 */
#include "server/Game/Routes.hpp"
#include "LocalServer.hpp"
#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"

#include <gtest/gtest.h>

namespace server::test {
namespace {

using nlohmann::json;

// Builds the server first, then the client from its CA file, then the account and its token; the
// members are declared in the order this needs.
class HttpsTest : public ::testing::Test {
protected:
    HttpsTest() : srv(LocalServerOptions{true}), client(srv.caFile()) {
        alice = srv.addAccount("alice@example.org", "Alice");
        token = srv.tokenFor(alice);
    }
    // Sends to the game port as Alice. std::nullopt stands for no body at all, which differs from
    // an empty string.
    HttpReply game(const std::string& route, const std::optional<std::string>& body,
                   const std::string& method = "POST") {
        return client.send(srv.host(), srv.gamePort(), route, body, token, method);
    }
    LocalServer srv;
    TestClient client;
    uint64_t alice = 0;
    std::string token;
};

TEST_F(HttpsTest, SignInThenPlayOverVerifiedTls) {
    HttpReply r = client.send(srv.host(), srv.authPort(), "/qm/sign_in",
                              std::string(R"({"email":"alice@example.org","password":"password123"})"));
    ASSERT_EQ(r.status, 200) << r.error;
    EXPECT_EQ(r.contentType, "application/json");
    std::string jwt = json::parse(r.body)["jwt"];
    // The route takes the bare token as a JSON string, hence the dump() for the quotes.
    HttpReply renewed = client.send(srv.host(), srv.authPort(), "/qm/sign_in_with_jwt", json(jwt).dump());
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(json::parse(renewed.body)["user_id"], alice);

    // Uses the token from the sign-in reply and not the fixture's, so the whole chain from
    // password to game route is proven.
    HttpReply items = client.send(srv.host(), srv.gamePort(), "/game/get_item_types", std::nullopt, jwt);
    ASSERT_EQ(items.status, 200);
    EXPECT_EQ(json::parse(items.body)["item_types"].size(), 100u);

    HttpReply wrong = client.send(srv.host(), srv.authPort(), "/qm/sign_in",
                                  std::string(R"({"email":"alice@example.org","password":"nope"})"));
    EXPECT_EQ(wrong.status, 401);
    // A failed sign-in gives no reason, not even in the body.
    EXPECT_EQ(wrong.body, "");

    std::string tampered = jwt;
    // Picks a replacement that differs from the old character, so the token really changes even if
    // an 'a' stood there.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'a' ? 'b' : 'a';
    HttpReply bad = client.send(srv.host(), srv.gamePort(), "/game/get_chat", std::nullopt, tampered);
    EXPECT_EQ(bad.status, 403);
    EXPECT_EQ(bad.body, R"({"error":"Invalid token"})");
}

// The path is looked up before the method: GET on an unknown path is 404, while GET on a known one
// is 405. Each port knows only its own routes, so a route on the wrong port counts as unknown.
TEST_F(HttpsTest, PortsMethodsAndUnknownRoutes) {
    struct Case {
        const char* what;
        bool authPort;
        std::string route;
        std::string method;
        long status;
    };
    const Case cases[] = {
        {"game route on the sign-in port", true, "/game/get_chat", "POST", 404},
        {"sign-in route on the game port", false, "/qm/sign_in", "POST", 404},
        {"unknown route", false, "/game/nothing", "POST", 404},
        {"GET of a route", false, "/game/get_chat", "GET", 405},
        {"PUT of a route", false, "/map/get_storage", "PUT", 405},
        {"DELETE on the sign-in port", true, "/qm/sign_in", "DELETE", 405},
        {"GET of an unknown route", false, "/", "GET", 404},
        {"POST of a route", false, "/game/get_chat", "POST", 200},
    };
    for (const auto& c : cases) {
        HttpReply r = client.send(srv.host(), c.authPort ? srv.authPort() : srv.gamePort(), c.route,
                                  c.method == "POST" ? std::optional<std::string>("") : std::nullopt, token, c.method);
        EXPECT_EQ(r.status, c.status) << c.what << " " << r.error;
    }
}

TEST_F(HttpsTest, BodyLimitsAndMalformedBodies) {
    // 65537 bytes, one over 64 KiB. The quotes make it a valid JSON string, so only the size can
    // be the reason for the refusal.
    std::string big(64 * 1024 + 1, ' ');
    big[0] = '"';
    big.back() = '"';
    EXPECT_EQ(game("/map/add_storage_slot", big).status, 413);
    EXPECT_EQ(client.send(srv.host(), srv.authPort(), "/qm/sign_in", big).status, 413);
    // A save may be large; one over 32 MiB is refused before it is read.
    std::string huge(32u * 1024 * 1024 + 1, 'A');
    // This route has a larger limit than the others, and the body is one byte over it.
    EXPECT_EQ(game("/map/save_map", huge).status, 413);

    // 65 levels of arrays, one more than the 64 of `ok`, with matching brackets so that the depth
    // is the only flaw in the syntax.
    std::string deep(65, '[');
    deep += std::string(65, ']');
    std::string ok(64, '[');
    ok += std::string(64, ']');
    struct Case {
        const char* what;
        std::string route;
        std::string body;
        long status;
    };
    const Case cases[] = {
        {"nested 65", "/map/get_map", deep, 400},
        {"nested 64 parses but is no coordinate", "/map/get_map", ok, 400},
        {"bad UTF-8", "/game/post_chat_message", "{\"message\":\"\xff\"}", 400},
        {"empty body", "/game/post_chat_message", "", 400},
        {"trailing garbage", "/map/get_map", "[0,0]x", 400},
        {"route without body ignores one", "/game/get_chat", "not json", 200},
    };
    for (const auto& c : cases) {
        HttpReply r = game(c.route, c.body);
        EXPECT_EQ(r.status, c.status) << c.what;
        // Each 400 has the same body whatever went wrong, so clients cannot rely on details of the
        // parser.
        if (c.status == 400) {
            EXPECT_EQ(r.body, R"({"error":"Bad request"})") << c.what;
        }
    }
}

// Walks the route table, so a new route is covered without a change here. The body fits only some
// routes, so a 4xx other than 404 is accepted; status 0 would mean that no reply came.
TEST_F(HttpsTest, EveryRouteAnswersOverHttps) {
    for (const auto& route : game::routeTable()) {
        bool auth = route.port == game::Port::Auth;
        HttpReply r = client.send(srv.host(), auth ? srv.authPort() : srv.gamePort(), route.path, std::string("[0,0]"),
                                  auth ? "" : token);
        EXPECT_NE(r.status, 0) << route.path << " " << r.error;
        EXPECT_LT(r.status, 500) << route.path;
        EXPECT_NE(r.status, 404) << route.path;
    }
}

// The save must be stored as the text that was sent; decoding and packing it again could give
// different bytes for the same content.
TEST_F(HttpsTest, SaveRoundTripKeepsTheTextByteForByte) {
    HttpReply map = game("/map/get_map", std::string("[0,0]"));
    ASSERT_EQ(map.status, 200);
    std::string save = json::parse(map.body)["save"];
    // A save is base64 around compressed JSON, so it is unpacked in that order and packed again in
    // reverse below.
    json doc = json::parse(zstream::decompress(*base64_decode_strict(save)));
    // Changes the content, so that the final comparison cannot succeed with the old save.
    doc["entities"][1]["c_resource"]["pos"] = {200.25, 300.5};
    std::string b64 = base64_encode(zstream::gzip(doc.dump()));
    // Written by hand with a space and a line break that dump() would not produce, so the handler
    // must find the save in any valid layout.
    std::string body = "{\"coo_land\": [0,0],\n\"save\":\"" + b64 + "\"}";
    HttpReply saved = game("/map/save_map", body);
    EXPECT_EQ(saved.status, 200);
    EXPECT_EQ(saved.body, "");
    EXPECT_EQ(json::parse(game("/map/get_map", std::string("[0,0]")).body)["save"], b64);
}

// Shows that the other tests pass because of the CA file they are given and not because the client
// skips the check.
TEST(HttpsTrust, ClientWithoutTheCaIsRefused) {
    LocalServer srv(LocalServerOptions{true});
    // The system's own bundle, which does not hold the CA that signed the test server.
    TestClient stranger("/etc/ssl/certs/ca-certificates.crt");
    HttpReply r = stranger.send(srv.host(), srv.authPort(), "/qm/sign_in", std::string("{}"));
    // Status 0 with an error text means that the handshake failed and no HTTP reply was read.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

} // namespace
} // namespace server::test
