/*
 * Defines the entity kinds as an enum and turns them into JSON strings and back. The macro list is
 * expanded twice, once into the enumerators and once into the table that presetEntityNames
 * returns; to_json and from_json both search that table, so a kind is written and read under its
 * enumerator's name. allPresetEntities is written by hand and holds the same kinds in another
 * order. A new kind needs an entry in the macro list and in allPresetEntities, and a larger size
 * for both arrays.
 */
#pragma once

// The 32 kinds of entity a land can hold, their JSON names and the order in which lists show them.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

// One list drives the enumerators and their JSON names, so the two cannot drift apart.
#define QM_PRESET_ENTITY_LIST(X)                                                                                       \
    X(VEH_ASS)                                                                                                         \
    X(BUILDING_ASS)                                                                                                    \
    X(PARTS_ASS)                                                                                                       \
    X(MINERAL_DRILL)                                                                                                   \
    X(VEGETAL_DRILL)                                                                                                   \
    X(TERRAIN_DRILL)                                                                                                   \
    X(WATER_PUMP)                                                                                                      \
    X(PETROL_PUMP)                                                                                                     \
    X(QUALITY_IMPROVER)                                                                                                \
    X(FURNACE)                                                                                                         \
    X(PAINTER)                                                                                                         \
    X(WAREHOUSE)                                                                                                       \
    X(FARM)                                                                                                            \
    X(RANCH)                                                                                                           \
    X(ORCHARD)                                                                                                         \
    X(AQUARIUM)                                                                                                        \
    X(CHEST)                                                                                                           \
    X(BELT)                                                                                                            \
    X(BALANCER)                                                                                                        \
    X(INSERTER)                                                                                                        \
    X(UNDERGROUND_BELT)                                                                                                \
    X(TREE)                                                                                                            \
    X(ROCK)                                                                                                            \
    X(IRON)                                                                                                            \
    X(COPPER)                                                                                                          \
    X(GOLD)                                                                                                            \
    X(COAL)                                                                                                            \
    X(BAUXITE)                                                                                                         \
    X(DIAMOND)                                                                                                         \
    X(CLAY)                                                                                                            \
    X(PETROL)                                                                                                          \
    X(URANIUM)

// Values count up from 0 in list order: VEH_ASS is 0, TREE 21, URANIUM 31. An entry put in the
// middle shifts the values after it, while the JSON names stay. The underlying type has to match
// the forward declaration in DataLoader.hpp, or code that includes both does not compile.
enum class PresetEntity : std::int32_t {
#define QM_X(name) name,
    // Each X(name) becomes the enumerator and a comma. QM_X is undefined right after, so that the
    // table below can define it differently.
    QM_PRESET_ENTITY_LIST(QM_X)
#undef QM_X
};

// (value, name) in value order.
inline const std::array<std::pair<PresetEntity, std::string_view>, 32>& presetEntityNames() {
    // #name turns the enumerator into a string literal, so the views stay valid for the whole run.
    // The 32 is set by hand: a 33rd entry does not compile until it grows, while too large a size
    // would leave trailing pairs of value 0 with an empty name.
    static const std::array<std::pair<PresetEntity, std::string_view>, 32> names{{
#define QM_X(name) {PresetEntity::name, #name},
        QM_PRESET_ENTITY_LIST(QM_X)
#undef QM_X
    }};
    return names;
}

// Display order: the underground belt right after the petrol pump.
inline constexpr std::array<PresetEntity, 32> allPresetEntities{
    PresetEntity::VEH_ASS,
    PresetEntity::BUILDING_ASS,
    PresetEntity::PARTS_ASS,
    PresetEntity::MINERAL_DRILL,
    PresetEntity::VEGETAL_DRILL,
    PresetEntity::TERRAIN_DRILL,
    PresetEntity::WATER_PUMP,
    PresetEntity::PETROL_PUMP,
    PresetEntity::UNDERGROUND_BELT,
    PresetEntity::QUALITY_IMPROVER,
    PresetEntity::FURNACE,
    PresetEntity::PAINTER,
    PresetEntity::WAREHOUSE,
    PresetEntity::FARM,
    PresetEntity::RANCH,
    PresetEntity::ORCHARD,
    PresetEntity::AQUARIUM,
    PresetEntity::CHEST,
    PresetEntity::BELT,
    PresetEntity::BALANCER,
    PresetEntity::INSERTER,
    PresetEntity::TREE,
    PresetEntity::ROCK,
    PresetEntity::IRON,
    PresetEntity::COPPER,
    PresetEntity::GOLD,
    PresetEntity::COAL,
    PresetEntity::BAUXITE,
    PresetEntity::DIAMOND,
    PresetEntity::CLAY,
    PresetEntity::PETROL,
    PresetEntity::URANIUM,
};

// nlohmann::json finds this overload through the enum's own namespace and would otherwise store
// the number. The table is searched from the front: FURNACE matches at the tenth entry and j
// becomes "FURNACE".
template <typename BasicJsonType> void to_json(BasicJsonType& j, const PresetEntity& e) {
    for (const auto& [value, name] : presetEntityNames()) {
        if (value == e) {
            j = std::string(name);
            return;
        }
    }
    // Reached only by a value outside the list, such as one cast from 32.
    throw std::invalid_argument("Couldn't parse PresetEntity to json");
}

// Only a string with exactly an enumerator's name matches; anything else throws.
template <typename BasicJsonType> void from_json(const BasicJsonType& j, PresetEntity& e) {
    // Tested first because get_ref throws nlohmann's own type error on anything but a string; this
    // way a number, null or object ends in the invalid_argument below.
    if (j.is_string()) {
        const auto& text = j.template get_ref<const typename BasicJsonType::string_t&>();
        for (const auto& [value, name] : presetEntityNames()) {
            // Case counts and nothing is trimmed: "TREE" gives the value 21, "tree" matches
            // nothing.
            if (name == text) {
                // e is written only here, so a failed read leaves the caller's value as it was.
                e = value;
                return;
            }
        }
    }
    // A number ends here too: 21 is refused although it is TREE's value.
    throw std::invalid_argument("Couldn't parse json to PresetEntity");
}
