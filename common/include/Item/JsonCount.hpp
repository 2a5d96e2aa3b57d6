#pragma once

// Reading a count from outside JSON into an unsigned 32-bit field. The library's plain conversion would wrap
// -1 to 4294967295 and cut 5000000000; such numbers are refused with the library's out-of-range error instead.
// Other numbers and booleans convert as the library converts them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

inline std::uint32_t readCountU32(const nlohmann::json& j, const char* what) {
    bool outside = false;
    if (j.is_number_unsigned())
        outside = j.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max();
    else if (j.is_number_integer())
        outside = j.get<std::int64_t>() < 0 || j.get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max();
    else if (j.is_number_float())
        outside = !(j.get<double>() > -1.0 && j.get<double>() < 4294967296.0);
    if (outside)
        throw nlohmann::json::out_of_range::create(
            406, std::string(what) + " out of range for an unsigned 32-bit number: " + j.dump(), &j);
    return j.get<std::uint32_t>();
}
