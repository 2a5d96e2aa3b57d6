#pragma once

// The reply to "/world_map/get_map_info", read whole before the land information panel shows any of it.

#include "Network/Reply.hpp"

#include <SFML/System/Vector2.hpp>

#include <functional>
#include <optional>
#include <string>

struct LandInfo {
    sf::Vector2i coo;
    std::optional<std::string> name;
    // One of the signed-in player's lands.
    bool owned = false;
    // None for a land for sale.
    std::optional<std::string> ownerPseudo;
};

struct LandInfoReply {
    enum class Kind {
        Shown,     // `info` is the asked land's
        Refused,   // {"error": id}: `refusal` is the id
        Unusable,  // logged at Error by Reply::guard
        OtherLand, // read whole, but `info.coo` is not the asked land
    };
    Kind kind = Kind::Unusable;
    std::string refusal;
    LandInfo info;
};

// Reads a body that is no refusal. Every key must be there with its type ("name" and "owner_pseudo" a text or
// null, "owned" a boolean, "coo" two 32-bit integers); a land for sale must be a land of the map (`isLand`).
// Throws Reply::Malformed (or what Reply::guard catches) for an unusable body.
LandInfo readLandInfo(const Reply::Body& body, const std::function<bool(sf::Vector2i)>& isLand);

// Reads a reply to the request for `asked` as the body reader does, a refusal and an unusable body included.
// Never throws.
LandInfoReply readLandInfo(const std::string& text, sf::Vector2i asked,
                           const std::function<bool(sf::Vector2i)>& isLand);
