#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

// (value, name) pairs of a recipe enumeration, in ascending value order, and the two scans over them.
namespace recipeNames {

template <class E, std::size_t N> using Table = std::array<std::pair<E, std::string_view>, N>;

// Only a string node with exactly the same text matches; nothing is trimmed and there is no fallback.
template <class E, std::size_t N, class BasicJsonType>
void read(const BasicJsonType& j, E& e, const Table<E, N>& table, const char* error) {
    if (j.is_string()) {
        const auto& text = j.template get_ref<const typename BasicJsonType::string_t&>();
        for (const auto& [value, name] : table) {
            if (text == name) {
                e = value;
                return;
            }
        }
    }
    throw std::invalid_argument(error);
}

template <class E, std::size_t N, class BasicJsonType>
void write(BasicJsonType& j, const E& e, const Table<E, N>& table, const char* error) {
    for (const auto& [value, name] : table) {
        if (value == e) {
            j = typename BasicJsonType::string_t(name);
            return;
        }
    }
    throw std::invalid_argument(error);
}

} // namespace recipeNames

#define QM_RECIPE_ENUM_VALUE_(name) name,
#define QM_RECIPE_ENUM_PAIR_(name) std::pair{name, std::string_view{#name}},

// Declares a recipe enumeration from its list of names, its (value, name) table and its two converters,
// so that the enumerators, their JSON names and the table cannot drift apart.
#define QM_RECIPE_NAMED_ENUM(Enum, names, LIST)                                                                        \
    enum class Enum : std::uint32_t { LIST(QM_RECIPE_ENUM_VALUE_) };                                                   \
    inline constexpr auto names = [] {                                                                                 \
        using enum Enum;                                                                                               \
        return std::to_array<std::pair<Enum, std::string_view>>({LIST(QM_RECIPE_ENUM_PAIR_)});                         \
    }();                                                                                                               \
    template <class BasicJsonType> void to_json(BasicJsonType& j, const Enum& e) {                                     \
        recipeNames::write(j, e, names, "Couldn't parse " #Enum " to json");                                           \
    }                                                                                                                  \
    template <class BasicJsonType> void from_json(const BasicJsonType& j, Enum& e) {                                   \
        recipeNames::read(j, e, names, "Couldn't parse json to " #Enum);                                               \
    }
