/*
 * Compares the keyed hash and the password key derivation with known answers, and checks that hex
 * decoding accepts both letter cases but refuses a bad digit or an odd length.
 */
#include "server/Util/Crypto.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(Crypto, MatchesPublishedVectors) {
    EXPECT_EQ(crypto::toHex(crypto::hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(crypto::toHex(crypto::pbkdf2Sha256("password", "salt", 1, 32)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    // The explicit length 3 keeps the leading zero byte, at which a plain C string would end.
    EXPECT_EQ(crypto::fromHex("00ff7A"), std::string("\x00\xff\x7a", 3));
    EXPECT_EQ(crypto::fromHex("0g"), std::nullopt);
    EXPECT_EQ(crypto::fromHex("abc"), std::nullopt);
    EXPECT_NE(crypto::randomBytes(16), crypto::randomBytes(16));
}

} // namespace
} // namespace server
