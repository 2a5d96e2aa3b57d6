#pragma once

// The text a land save travels as: its compact dump (keys in ascending byte order, non-ASCII unescaped), one
// gzip member at zlib's default level through a 1 MiB stream buffer, then standard Base64 with "=" padding.
// The cloud save and the save key upload it with MapService::saveMap.

#include "Utils/InputBounds.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>

std::string encodeLandSave(const nlohmann::json& save);

// What the server takes of a save; it refuses more, a body past its bound with a status that signs the player out.
struct LandSaveBounds {
    // The compact dump, as the server inflates it.
    std::size_t dump = kMaxSaveBytes;
    // The request's body: the Base64 text and the `bodyOverhead` bytes around it.
    std::size_t body = kMaxSaveRequestBody;
};
// The save's text when the server takes it; nothing, with an Error line naming the size and the bound, when it would
// refuse it for its size (a dump too large is not compressed at all).
std::optional<std::string> encodeLandSaveWithin(const nlohmann::json& save, std::size_t bodyOverhead,
                                                const LandSaveBounds& bounds = {});
