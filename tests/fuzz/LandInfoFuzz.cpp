// The land information panel's reader of "/world_map/get_map_info" replies, asked for one land of a small map.
// It never throws, a refusal is exactly a body with a text "error", and what it reads whole is what the body
// holds: the four keys with their types, a land for sale on the map, shown only when it names the asked land.

#include "FuzzSupport.hpp"

#include "Network/Reply.hpp"
#include "WorldMap/LandInfoReply.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using nlohmann::json;

const sf::Vector2i kAsked{3, -7};

// The map: every land within 8 of (0, 0) on both axes.
bool isLand(sf::Vector2i coo) {
    return std::abs(coo.x) <= 8 && std::abs(coo.y) <= 8;
}

bool sameText(const json& value, const std::optional<std::string>& read) {
    return value.is_null() ? !read : value.is_string() && read == value.get<std::string>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LandInfoReply reply;
    try {
        reply = readLandInfo(text, kAsked, isLand);
    } catch (...) {
        fuzz::fail("the land information reader threw");
    }
    const Reply::Body body = Reply::classify(text);
    fuzz::require((reply.kind == LandInfoReply::Kind::Refused) == (body.kind == Reply::Kind::Refusal),
                  "a refusal is exactly a body with a text \"error\"");
    if (reply.kind == LandInfoReply::Kind::Refused)
        fuzz::require(reply.refusal == body.detail, "a refusal names its id");
    if (reply.kind != LandInfoReply::Kind::Shown && reply.kind != LandInfoReply::Kind::OtherLand)
        return 0;

    fuzz::require(body.kind == Reply::Kind::Object, "a land is read from an object");
    const json& object = body.value;
    fuzz::require(object.contains("name") && sameText(object["name"], reply.info.name), "the name as it is");
    fuzz::require(object.contains("owner_pseudo") && sameText(object["owner_pseudo"], reply.info.ownerPseudo),
                  "the owner as it is");
    fuzz::require(object.contains("owned") && object["owned"].is_boolean() &&
                      object["owned"].get<bool>() == reply.info.owned,
                  "owned as it is");
    const json& coo = object.at("coo");
    fuzz::require(coo.is_array() && coo.size() == 2 && coo[0].is_number_integer() && coo[1].is_number_integer() &&
                      coo[0].get<std::int64_t>() == reply.info.coo.x && coo[1].get<std::int64_t>() == reply.info.coo.y,
                  "the coordinates as they are");
    if (!reply.info.owned && !reply.info.ownerPseudo)
        fuzz::require(isLand(reply.info.coo), "a land for sale is a land of the map");
    fuzz::require((reply.kind == LandInfoReply::Kind::Shown) == (reply.info.coo == kAsked),
                  "shown only for the asked land");
    return 0;
}
