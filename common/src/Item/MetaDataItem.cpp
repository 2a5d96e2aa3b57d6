/*
 * Converts item metadata and its quality, skin and dye enums to and from JSON. One name table per
 * enum serves both directions through writeName and readName, so the two cannot drift apart. The
 * metadata itself becomes an array with one object for each part that is present, and absent parts
 * are left out.
 */
#include "Item/MetaDataItem.hpp"

#include "DataEntity/EntityType.hpp"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// N must match the number of entries: a table declared too large would end in value-initialised
// pairs with empty names.
template <class E, std::size_t N> using NameTable = std::array<std::pair<E, std::string_view>, N>;

// The first entry doubles as the fallback, so reordering a table changes what unknown input turns
// into.
const NameTable<QualityEnum, 3>& qualityNames() {
    static const NameTable<QualityEnum, 3> names{{
        {QualityEnum::BRONZE, "BRONZE"},
        {QualityEnum::SILVER, "SILVER"},
        {QualityEnum::GOLD, "GOLD"},
    }};
    return names;
}

const NameTable<SkinEnum, 5>& skinNames() {
    static const NameTable<SkinEnum, 5> names{{
        {SkinEnum::WOOD, "WOOD"},
        {SkinEnum::ABANDONED, "ABANDONED"},
        {SkinEnum::BONE, "BONE"},
        {SkinEnum::GOLD, "GOLD"},
        {SkinEnum::STONE, "STONE"},
    }};
    return names;
}

const NameTable<DyeEnum, 4>& dyeNames() {
    static const NameTable<DyeEnum, 4> names{{
        {DyeEnum::RED, "RED"},
        {DyeEnum::MULTICOLOR, "MULTICOLOR"},
        {DyeEnum::DISTORTION, "DISTORTION"},
        {DyeEnum::GLITCHY, "GLITCHY"},
    }};
    return names;
}

// These three tables are lenient: the first entry stands in for anything unknown.
template <class E, std::size_t N> void writeName(nlohmann::json& j, const E& e, const NameTable<E, N>& table) {
    for (const auto& [value, name] : table) {
        if (value == e) {
            j = std::string(name);
            return;
        }
    }
    j = std::string(table.front().second);
}

// A value that is not a text falls through to the fallback as well, since the type is tested
// before get_ref, which would otherwise throw. Matching is exact: "gold" read as a quality gives
// BRONZE.
template <class E, std::size_t N> void readName(const nlohmann::json& j, E& e, const NameTable<E, N>& table) {
    for (const auto& [value, name] : table) {
        if (j.is_string() && j.get_ref<const std::string&>() == name) {
            e = value;
            return;
        }
    }
    e = table.front().first;
}

} // namespace

// These words differ from the JSON names by more than case: BONE gives "bones".
const char* skinFileWord(SkinEnum skin) {
    switch (skin) {
        case SkinEnum::WOOD:
            return "wood";
        case SkinEnum::ABANDONED:
            return "abandoned";
        case SkinEnum::BONE:
            return "bones";
        case SkinEnum::GOLD:
            return "gold";
        case SkinEnum::STONE:
            return "stone";
    }
    // Reached when the value is none of the listed enumerators; without a default label the
    // compiler can still warn about a forgotten one.
    return "";
}

void to_json(nlohmann::json& j, const QualityEnum& e) {
    writeName(j, e, qualityNames());
}
void from_json(const nlohmann::json& j, QualityEnum& e) {
    readName(j, e, qualityNames());
}
void to_json(nlohmann::json& j, const SkinEnum& e) {
    writeName(j, e, skinNames());
}
void from_json(const nlohmann::json& j, SkinEnum& e) {
    readName(j, e, skinNames());
}
void to_json(nlohmann::json& j, const DyeEnum& e) {
    writeName(j, e, dyeNames());
}
void from_json(const nlohmann::json& j, DyeEnum& e) {
    readName(j, e, dyeNames());
}

void to_json(nlohmann::json& j, const MetaDataItem& md) {
    // Set first so that metadata without parts is written as [] and not null. An unsalable gold
    // item gives [{"Unsalable":{}},{"Quality":{"quality":"GOLD"}}].
    j = nlohmann::json::array();
    if (md.m_entityTarget)
        j.push_back({{"EntityTarget", {{"preset_entity", md.m_entityTarget->presetEntity}}}});
    if (md.m_unsalable)
        j.push_back({{"Unsalable", nlohmann::json::object()}});
    if (md.m_skinInside)
        j.push_back({{"SkinInside", {{"skin_enum", md.m_skinInside->skinEnum}}}});
    if (md.m_dyeInside)
        j.push_back({{"DyeInside", {{"dye_enum", md.m_dyeInside->dyeEnum}}}});
    if (md.m_quality)
        j.push_back({{"Quality", {{"quality", md.m_quality->quality}}}});
}

// Parts found are set on md without clearing the others, so start from an empty object. When a
// part is repeated, the last one wins, and elements with unknown keys are ignored.
void from_json(const nlohmann::json& j, MetaDataItem& md) {
    for (const auto& element : j) {
        // Skipped here because contains would report false and the element carries no part.
        if (!element.is_object())
            continue;
        if (element.contains("EntityTarget")) {
            try {
                md.m_entityTarget =
                    MetaDataItem::EntityTarget{element.at("EntityTarget").at("preset_entity").get<PresetEntity>()};
            } catch (const std::invalid_argument& e) {
                // An entity name refused with invalid_argument costs the item its target and
                // nothing else. A missing "preset_entity" raises a JSON error, which is not caught
                // here.
                LOG_WARNING(logger, "{}", e.what());
            }
        }
        if (element.contains("Unsalable"))
            md.m_unsalable = MetaDataItem::Unsalable{};
        // A missing inner key throws through at, whereas an unknown skin name becomes the first
        // table entry; dye and quality behave alike.
        if (element.contains("SkinInside"))
            md.m_skinInside = MetaDataItem::SkinInside{element.at("SkinInside").at("skin_enum").get<SkinEnum>()};
        if (element.contains("DyeInside"))
            md.m_dyeInside = MetaDataItem::DyeInside{element.at("DyeInside").at("dye_enum").get<DyeEnum>()};
        if (element.contains("Quality"))
            md.m_quality = MetaDataItem::Quality{element.at("Quality").at("quality").get<QualityEnum>()};
    }
}
