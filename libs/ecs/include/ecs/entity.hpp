#pragma once

// Entity handles of the registry.
//
// A handle is 32 bits: the slot index in the high 20 bits, the slot's version in the low 12 bits.
// The all-ones value is the null handle, and it is also the value of a default-constructed handle,
// so a value-initialised component member, vector element or grid cell never names a live entity.
// Raw order is therefore (index, version) order, which is what `operator<` uses.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ecs {

class registry;

class entity {
public:
    using value_type = std::uint32_t;

    static constexpr unsigned version_bits = 12;
    static constexpr unsigned index_bits = 20;
    static constexpr value_type version_mask = (value_type{1} << version_bits) - 1;
    static constexpr value_type index_mask = (value_type{1} << index_bits) - 1;
    // The highest index belongs to the null handle and is never handed out.
    static constexpr value_type max_slots = index_mask;
    static constexpr value_type max_version = version_mask;

    // The null handle.
    constexpr entity() noexcept = default;

    constexpr value_type index() const noexcept { return m_value >> version_bits; }
    constexpr value_type version() const noexcept { return m_value & version_mask; }

    // Ordered by slot index, then version.
    friend constexpr bool operator==(entity, entity) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(entity, entity) noexcept = default;

    friend constexpr value_type to_integral(entity e) noexcept;

private:
    friend class registry;

    // Only the registry hands out handles.
    constexpr entity(value_type index, value_type version) noexcept
        : m_value(((index & index_mask) << version_bits) | (version & version_mask)) {}

    value_type m_value = ~value_type{0};
};

inline constexpr entity null{};

// The raw value, for logs and tests.
constexpr entity::value_type to_integral(entity e) noexcept {
    return e.m_value;
}

} // namespace ecs

template <> struct std::hash<ecs::entity> {
    std::size_t operator()(ecs::entity e) const noexcept { return std::hash<std::uint32_t>{}(to_integral(e)); }
};
