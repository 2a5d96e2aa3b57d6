/*
 * Exercises tokens, password records and the attempt limiter directly, without a server. Time is
 * passed in as a plain number of seconds, so expiry and blocking can be tested at exact moments.
 * Some tokens are put together by hand and signed with the secret the reader expects, which leaves
 * their content as the reason for a refusal.
 */
#include "server/Auth/AttemptLimiter.hpp"
#include "server/Auth/Password.hpp"
#include "server/Auth/Token.hpp"
#include "server/Util/Crypto.hpp"

#include "Utils/Base64.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace server::auth {
namespace {

const std::string kSecret(32, 's');
constexpr int64_t kNow = 1'800'000'000;

std::string signedWith(const std::string& header, const std::string& payload, const std::string& secret = kSecret) {
    std::string input = base64url_encode_unpadded(header) + "." + base64url_encode_unpadded(payload);
    return input + "." + base64url_encode_unpadded(crypto::hmacSha256(secret, input));
}

TEST(Token, RoundTripsItsClaims) {
    TokenClaims c{42, 7, kNow, kNow + 100};
    auto got = readToken(kSecret, makeToken(kSecret, c), kNow);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->accountId, 42u);
    EXPECT_EQ(got->tokenVersion, 7);
    EXPECT_EQ(got->expiresAt, kNow + 100);
    EXPECT_EQ(got->issuedAt, kNow);
}

TEST(Token, RefusesEveryAlteredOrForeignForm) {
    const std::string good = makeToken(kSecret, {42, 1, kNow, kNow + 100});
    // The same claims as in good, so the rows using this text fail through their header or missing
    // signature.
    const std::string payload = R"({"exp":1800000100,"iat":1800000000,"sub":"42","ver":1})";
    struct Case {
        const char* what;
        std::string token;
        int64_t now = kNow;
    };
    std::string flippedSig = good;
    // A 32-byte signature takes 43 characters, and the last one carries just four bits of it. If
    // that is 'A', the swap to 'B' changes only the two spare bits, so the reader must refuse a
    // second spelling of the same bytes too.
    flippedSig.back() = flippedSig.back() == 'A' ? 'B' : 'A';
    std::string flippedPayload = good;
    flippedPayload[good.find('.') + 3] ^= 1;
    // Apart from the first row the time is kNow, 100 seconds before exp, so expiry cannot be what
    // refuses a token.
    const Case cases[] = {
        {"expired at exp", good, kNow + 100},
        {"changed signature", flippedSig},
        {"changed payload", flippedPayload},
        {"wrong secret", makeToken(std::string(32, 't'), {42, 1, kNow, kNow + 100})},
        {"alg none",
         base64url_encode_unpadded(R"({"alg":"none","typ":"JWT"})") + "." + base64url_encode_unpadded(payload) + "."},
        {"other header spelling", signedWith(R"({"typ":"JWT","alg":"HS256"})", payload)},
        {"alg HS512", signedWith(R"({"alg":"HS512","typ":"JWT"})", payload)},
        {"sub as number",
         signedWith(R"({"alg":"HS256","typ":"JWT"})", R"({"exp":1800000100,"iat":1,"sub":42,"ver":1})")},
        {"sub with leading zero",
         signedWith(R"({"alg":"HS256","typ":"JWT"})", R"({"exp":1800000100,"iat":1,"sub":"042","ver":1})")},
        {"exp as float",
         signedWith(R"({"alg":"HS256","typ":"JWT"})", R"({"exp":1800000100.5,"iat":1,"sub":"4","ver":1})")},
        {"missing ver", signedWith(R"({"alg":"HS256","typ":"JWT"})", R"({"exp":1800000100,"iat":1,"sub":"4"})")},
        {"payload not JSON", signedWith(R"({"alg":"HS256","typ":"JWT"})", "nope")},
        {"two parts", good.substr(0, good.rfind('.'))},
        {"four parts", good + ".x"},
        {"padded", good + "="},
        {"too long", good + std::string(1100, 'A')},
        {"empty", ""},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readToken(kSecret, c.token, c.now)) << c.what;
    // Together with the first row this fixes the edge: the last valid second is exp - 1.
    EXPECT_TRUE(readToken(kSecret, good, kNow + 99));
}

TEST(Password, VerifiesOnlyTheRightPasswordAndSurvivesItsJsonForm) {
    auto rec = makePasswordRecord("correct horse", 1000);
    EXPECT_EQ(rec.salt.size(), 16u);
    EXPECT_EQ(rec.hash.size(), 32u);
    EXPECT_TRUE(verifyPassword(rec, "correct horse"));
    EXPECT_FALSE(verifyPassword(rec, "correct horsf"));
    EXPECT_FALSE(verifyPassword(rec, ""));
    auto back = passwordRecordFromJson(toJson(rec));
    ASSERT_TRUE(back);
    EXPECT_TRUE(verifyPassword(*back, "correct horse"));
    // Valid JSON of the wrong shape: no hash, a salt that is not hex, a negative count, an array.
    // The reader must return an empty result, since a throw would fail the test.
    for (const char* bad : {R"({"salt":"00","iterations":1000})", R"({"salt":"zz","iterations":1000,"hash":"00"})",
                            R"({"salt":"00112233445566778899aabbccddeeff","iterations":-1,"hash":"00"})", "[]"})
        EXPECT_FALSE(passwordRecordFromJson(nlohmann::json::parse(bad))) << bad;
}

TEST(AttemptLimiter, BlocksAfterFiveFailuresUntilTheWindowEnds) {
    // Failures fall at 100 to 104 and the window runs from the first: 100 + 600 = 700, so 699 is
    // still blocked and 700 is not. The fifth attempt is still let through, as four failures do
    // not block.
    AttemptLimiter lim(5, 600);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(lim.isBlocked("a", 100 + i));
        lim.recordFailure("a", 100 + i);
    }
    EXPECT_TRUE(lim.isBlocked("a", 105));
    EXPECT_TRUE(lim.isBlocked("a", 699));
    EXPECT_FALSE(lim.isBlocked("b", 105));
    EXPECT_FALSE(lim.isBlocked("a", 700)); // ten minutes after the first failure
    // This failure opens a new window with a count of one; had the old five been kept, it would
    // block again at 701.
    lim.recordFailure("a", 700);
    EXPECT_FALSE(lim.isBlocked("a", 701));
}

} // namespace
} // namespace server::auth
