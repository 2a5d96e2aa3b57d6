// The reply that opens a land: its save read within the size the server takes.

#include "Network/LandReply.hpp"
#include "Utils/Base64.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/Logging.hpp"

#include <zstream/zstream.hpp>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace {

using nlohmann::json;

std::string landReply(const std::string& packedSave) {
    return json{{"nb_frame_offline", 3},
                {"offline_sold_items", {{"items", json::array()}}},
                {"offline_sold_price", 7},
                {"save", base64_encode(packedSave)}}
        .dump();
}

// The member's last four bytes set to size, its deflate data broken: inflating it fails at once.
std::string brokenGzipDeclaring(std::uint32_t size) {
    std::string gz = zstream::gzip(R"({"entities":[]})");
    for (std::size_t i = 10; i + 8 < gz.size(); ++i)
        gz[i] = '\xff';
    for (std::size_t i = 0; i < 4; ++i)
        gz[gz.size() - 4 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    return gz;
}

std::string zlibFormat(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// A trailer past the limit refuses the save before anything is inflated: the broken data behind it is never
// reached. At the limit the data is inflated, and its fault is the one given.
TEST(LandReply, AGzipTrailerPastTheLimitIsRefusedBeforeInflating) {
    const struct {
        const char* name;
        std::uint32_t declared;
        const char* reason;
    } cases[] = {
        {"one byte past", static_cast<std::uint32_t>(kMaxSaveBytes + 1), "the save inflates past 67108864 bytes"},
        {"the most a trailer gives", 0xffffffffu, "the save inflates past 67108864 bytes"},
        {"at the limit", static_cast<std::uint32_t>(kMaxSaveBytes), "corrupt gzip data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Logging::Capture capture;
        LandReply land;
        EXPECT_FALSE(readLandReply({200, landReply(brokenGzipDeclaring(c.declared)), {}}, land));
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].message.find(c.reason), std::string::npos) << records[0].message;
    }
}

// Only gzip has that trailer: a zlib save ends with a checksum, however large it reads.
TEST(LandReply, SavesOfEitherFormatOpenWhateverTheirLastBytes) {
    const std::string text = R"({"entities":[],"name":"a land of some length to checksum"})";
    const std::string zlib = zlibFormat(text);
    ASSERT_GT(*zstream::gzipTrailerSize(zlib), kMaxSaveBytes);
    for (const std::string& packed : {zstream::gzip(text), zlib}) {
        LandReply land;
        ASSERT_TRUE(readLandReply({200, landReply(packed), {}}, land));
        EXPECT_EQ(land.save, json::parse(text));
        EXPECT_EQ(land.steps, 3u);
        EXPECT_EQ(land.soldPrice, 7u);
    }
}

} // namespace
