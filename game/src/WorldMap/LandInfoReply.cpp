/*
 * Turns the server's reply about one land into a result: a refusal keeps its detail, and a land
 * that was read is compared with the one asked for.
 */
#include "WorldMap/LandInfoReply.hpp"

#include "Network/WorldMapService.hpp"

LandInfo readLandInfo(const Reply::Body& body, const std::function<bool(sf::Vector2i)>& isLand) {
    const nlohmann::json& object = Reply::expectObject(body);
    LandInfo info;
    info.name = Reply::nullableText(object, "name");
    info.owned = Reply::boolean(object, "owned");
    info.coo = Reply::vector2i(object, "coo");
    info.ownerPseudo = Reply::nullableText(object, "owner_pseudo");
    // Neither owned nor with an owner's pseudo means for sale, and such a land must be on the map;
    // for others isLand isn't asked.
    if (!info.owned && !info.ownerPseudo && !isLand(info.coo))
        throw Reply::Malformed("a land for sale that is no land of the map");
    return info;
}

LandInfoReply readLandInfo(const std::string& text, sf::Vector2i asked,
                           const std::function<bool(sf::Vector2i)>& isLand) {
    LandInfoReply reply;
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal) {
        reply.kind = LandInfoReply::Kind::Refused;
        reply.refusal = body.detail;
        return reply;
    }
    if (!Reply::guard(WorldMapService::kGetMapInfo, [&] { reply.info = readLandInfo(body, isLand); }))
        return reply;
    // An answer for (2, 3) when (2, 4) was asked becomes OtherLand, with its info still filled in.
    reply.kind = reply.info.coo == asked ? LandInfoReply::Kind::Shown : LandInfoReply::Kind::OtherLand;
    return reply;
}
