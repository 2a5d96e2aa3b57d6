#include "land/SaveFixtures.hpp"

#include "Scenes/LandSaveText.hpp"
#include "Utils/Base64.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zstream/zstream.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using nlohmann::json;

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
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qm_land_save_text";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "upload.txt", std::ios::binary) << text;
    std::ofstream(dir / "expected.json", std::ios::binary) << save.dump();
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/game/Scenes/land/decode_save.py";
    const std::string python = "python3 '" + script + "' '" + (dir / "upload.txt").string() + "' '" +
                               (dir / "expected.json").string() + "' '" + (dir / "upload.gz").string() + "'";
    EXPECT_EQ(std::system(python.c_str()), 0);
    EXPECT_EQ(std::system(("gzip -t '" + (dir / "upload.gz").string() + "'").c_str()), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
