#pragma once

// The reply to "/map/get_map" that opens a land, read without trusting it: the frames the land was left alone,
// what its market sold meanwhile, and its save, Base64 of gzip inflated to at most kMaxSaveBytes.

#include "Item/Inventory.hpp"

#include "http/Types.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>

struct LandReply {
    std::uint32_t steps = 0;
    std::uint64_t soldPrice = 0;
    Inventory soldItems;
    nlohmann::json save; // an object
};

// False, with an Error line, for a status other than 200 or a reply the guard rejects; land is then not to be used.
bool readLandReply(const http::Response& r, LandReply& land);
