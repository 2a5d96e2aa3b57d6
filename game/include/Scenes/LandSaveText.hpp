#pragma once

// The text a land save travels as: its compact dump (keys in ascending byte order, non-ASCII unescaped), one
// gzip member at zlib's default level through a 1 MiB stream buffer, then standard Base64 with "=" padding.
// The cloud save and the save key upload it with MapService::saveMap.

#include <nlohmann/json_fwd.hpp>

#include <string>

std::string encodeLandSave(const nlohmann::json& save);
