/*
 * Checks the text a land save is turned into for upload: the compact JSON dump, gzipped, then
 * written in Base64. A shared helper builds one land and gives both its JSON and its encoded text,
 * so each test can undo the encoding and compare it with the dump. The last test covers the
 * variant that returns no text when a size bound is exceeded.
 */
#include "land/SaveFixtures.hpp"

#include "Scenes/LandSaveText.hpp"
#include "Utils/Base64.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zstream/zstream.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace {

using nlohmann::json;

// Returns the encoded text and leaves the JSON it was made from in save, so that callers compare
// against the same document.
std::string uploadOfMidWorkLand(json& save) {
    land_support::LandFixture f(land_support::midWorkMapSize, land_support::midWorkMapSize);
    land_support::buildMidWorkLand(f);
    save = f.land.getJsonSave();
    return encodeLandSave(save);
}

TEST(LandSaveText, IsTheCompactDocumentInOneGzipMemberInStandardBase64) {
    json save;
    const std::string text = uploadOfMidWorkLand(save);
    const auto compressed = base64_decode_strict(text, Base64Form::Standard);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(zstream::decompress(*compressed, {.singleGzipMember = true}), save.dump());
    EXPECT_EQ(save.dump().find(' '), std::string::npos);

    // Non-ASCII text travels as its UTF-8 bytes, keys in ascending byte order.
    const json small = json::parse(R"({"b":"\u00e9t\u00e9","a":[1,2]})");
    const auto bytes = base64_decode_strict(encodeLandSave(small));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(zstream::decompress(*bytes), "{\"a\":[1,2],\"b\":\"\xc3\xa9t\xc3\xa9\"}");
}

// The tools the server side would use: Python's Base64, gzip and JSON, and gzip -t.
TEST(LandSaveText, DecodesWithOtherTools) {
    json save;
    const std::string text = uploadOfMidWorkLand(save);
    EXPECT_TRUE(land_support::decodesWithOtherTools(text, save.dump()));
}

// Sent only within both of the server's bounds; the text sent is the plain encoding's.
TEST(LandSaveText, ASaveTheServerWouldRefuseForItsSizeIsNotEncodedForSending) {
    json save;
    const std::string text = uploadOfMidWorkLand(save);
    const std::size_t dump = save.dump().size();
    const std::size_t overhead = 40;
    // The body is counted as the encoded text plus the 40 bytes of overhead, while the dump is
    // counted before compression. Both bounds are inclusive: a size equal to the bound is sent,
    // and one byte less in either bound refuses it.
    const std::size_t body = text.size() + overhead;
    struct Case {
        const char* name;
        LandSaveBounds bounds;
        bool sent;
    };
    const Case cases[] = {
        {"both at the size", {dump, body}, true},
        {"the dump one byte over", {dump - 1, body}, false},
        {"the body one byte over", {dump, body - 1}, false},
        {"the server's bounds", {}, true},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> sent = encodeLandSaveWithin(save, overhead, c.bounds);
        EXPECT_EQ(sent.has_value(), c.sent) << c.name;
        if (sent) {
            EXPECT_EQ(*sent, text) << c.name;
        }
    }
}

} // namespace
