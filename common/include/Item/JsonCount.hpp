#pragma once

// Reading a count from outside JSON into an unsigned 32-bit field. The library's plain conversion would wrap
// -1 to 4294967295 and cut 5000000000; such numbers are refused with the library's out-of-range error instead.
// Other numbers and booleans convert as the library converts them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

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

// Reading a whole number of type T from outside JSON. The library converts a floating-point number to T with a
// plain cast, undefined outside T's range (1e30 into an int64_t): such a number is refused with the library's
// out-of-range error. Everything else converts as the library converts it (1.9 gives 1, a boolean 0 or 1).
template <class T> T readInteger(const nlohmann::json& j, const char* what) {
    static_assert(std::is_integral_v<T>);
    if (j.is_number_float()) {
        const double value = j.get<double>();
        // Truncation keeps (min - 1, max + 1) inside T; both bounds round to powers of two or to min itself.
        const double below = static_cast<double>(std::numeric_limits<T>::min()) - 1.0;
        const double above = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
        if (!(value > below && value < above))
            throw nlohmann::json::out_of_range::create(406, std::string(what) + " out of range: " + j.dump(), &j);
    }
    return j.get<T>();
}
