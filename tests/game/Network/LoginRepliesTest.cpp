// The sign-in scene's readers: the token, the session and the main land read whole or refused, and a refused body's
// token never in the fault's text.

#include "Scenes/LoginReplies.hpp"

#include "Network/Reply.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const std::string kToken = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIyIn0.c2lnbmF0dXJl";

std::optional<std::string> signIn(const std::string& body) {
    try {
        return LoginReplies::readSignIn(Reply::classify(body));
    } catch (const Reply::Malformed& fault) {
        EXPECT_EQ(std::string(fault.what()).find(kToken), std::string::npos) << fault.what();
        return std::nullopt;
    }
}

std::optional<LoginReplies::Session> session(const std::string& body) {
    try {
        return LoginReplies::readSession(Reply::classify(body));
    } catch (const Reply::Malformed& fault) {
        EXPECT_EQ(std::string(fault.what()).find(kToken), std::string::npos) << fault.what();
        return std::nullopt;
    }
}

TEST(LoginReplies, TheTokenIsReadFromAnObjectOnly) {
    const struct {
        std::string body;
        std::optional<std::string> token;
    } cases[] = {
        {R"({"jwt": ")" + kToken + R"("})", kToken},
        {R"({"jwt": ")" + kToken + R"(", "user_id": 2})", kToken},
        {R"({"error": "Banned"})", std::nullopt},
        {R"({"jwt": 12})", std::nullopt},
        {R"(")" + kToken + R"(")", std::nullopt},
        // Cut off: the parse error would quote the token.
        {R"({"jwt": ")" + kToken, std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(signIn(c.body), c.token);
    }
}

TEST(LoginReplies, TheSessionNeedsTheTokenAndAnUnsignedAccount) {
    const auto read = session(R"({"jwt": ")" + kToken + R"(", "user_id": 18446744073709551615})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->jwt, kToken);
    EXPECT_EQ(read->userId, 18446744073709551615u);
    for (const std::string& body :
         {R"({"jwt": ")" + kToken + R"("})", R"({"jwt": ")" + kToken + R"(", "user_id": -2})",
          R"({"jwt": ")" + kToken + R"(", "user_id": 2.5})", std::string(R"({"user_id": 2})")}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(session(body));
    }
}

TEST(LoginReplies, TheMainLandIsTwoSigned32BitIntegers) {
    EXPECT_EQ(LoginReplies::readMainLand(R"({"main_land": [-2147483648, 2147483647]})"),
              sf::Vector2i(-2147483648, 2147483647));
    for (const char* body : {R"({"main_land": [2147483648, 0]})", R"({"main_land": [1.5, 2]})", R"({"main_land": [1]})",
                             R"({"error": "Unknown account"})", "<html>"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(LoginReplies::readMainLand(body), Reply::Malformed);
    }
}

} // namespace
