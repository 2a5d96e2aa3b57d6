#include "server/Util/Crypto.hpp"
#include "server/Util/Gzip.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

struct B64Case {
    const char* text;
    std::optional<std::string> bytes;
};

TEST(Base64Strict, AcceptsOnlyCanonicalStandardText) {
    const B64Case cases[] = {
        {"", std::string()},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zg", std::nullopt},
        {"Zg=", std::nullopt},
        {"Zg..", std::nullopt},
        {"Zh==", std::nullopt},
        {"-_-_", std::nullopt},
        {"Zm9v Zm9v", std::nullopt},
        {"Zm9v\nZm9v", std::nullopt},
        {"=Zg=", std::nullopt},
        {"Zg==Zg==", std::nullopt},
        {"Z===", std::nullopt},
        {"+/+/", std::string("\xfb\xff\xbf")},
    };
    for (const auto& c : cases) {
        auto got = crypto::base64DecodeStrict(c.text);
        EXPECT_EQ(got, c.bytes) << "input: " << c.text;
    }
}

TEST(Base64Strict, RoundTripsEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(255), size_t(256)}) {
        std::string part = all.substr(0, n);
        EXPECT_EQ(crypto::base64DecodeStrict(crypto::base64Encode(part)), part);
        EXPECT_EQ(crypto::base64UrlDecode(crypto::base64UrlEncode(part)), part);
    }
    EXPECT_EQ(crypto::base64UrlEncode("\xfb\xff"), "-_8");
}

TEST(Crypto, MatchesPublishedVectors) {
    EXPECT_EQ(crypto::toHex(crypto::hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(crypto::toHex(crypto::pbkdf2Sha256("password", "salt", 1, 32)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(crypto::fromHex("00ff7A"), std::string("\x00\xff\x7a", 3));
    EXPECT_EQ(crypto::fromHex("0g"), std::nullopt);
    EXPECT_EQ(crypto::fromHex("abc"), std::nullopt);
    EXPECT_NE(crypto::randomBytes(16), crypto::randomBytes(16));
}

TEST(Gzip, InflatesOneMemberWithinTheLimit) {
    std::string text(100000, 'a');
    std::string gz = gzip::compress(text);
    EXPECT_EQ(gzip::inflateOne(gz, text.size()).data, text);

    auto tooSmall = gzip::inflateOne(gz, text.size() - 1);
    EXPECT_FALSE(tooSmall.data);
    EXPECT_EQ(tooSmall.error, gzip::InflateError::TooLarge);

    struct Bad {
        const char* what;
        std::string input;
    };
    const Bad bad[] = {{"empty", ""},
                       {"not gzip", "hello world"},
                       {"truncated", gz.substr(0, gz.size() / 2)},
                       {"two members", gz + gz},
                       {"trailing bytes", gz + "x"}};
    for (const auto& b : bad) {
        auto r = gzip::inflateOne(b.input, 1 << 20);
        EXPECT_FALSE(r.data) << b.what;
        EXPECT_EQ(r.error, gzip::InflateError::NotGzip) << b.what;
    }
}

TEST(Gzip, BombStopsAtTheLimitWithoutInflatingAll) {
    // 72 MiB of zeros, just above the limit, compress to about 72 KiB.
    std::string zeros(72u << 20, '\0');
    std::string gz = gzip::compress(zeros);
    zeros.clear();
    zeros.shrink_to_fit();
    auto r = gzip::inflateOne(gz, 64u << 20);
    EXPECT_FALSE(r.data);
    EXPECT_EQ(r.error, gzip::InflateError::TooLarge);
}

} // namespace
} // namespace server
