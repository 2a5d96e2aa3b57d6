/*
 * Reads values out of save records and turns a missing key or a wrong JSON type into a SaveError
 * that names the place and the key. The public readers go through keyOf, which finds the key, then
 * check the type before converting. resolveKind builds on them to find which preset entity, and
 * which quality, a machine was built from.
 */
#include "SaveRead.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Item/JsonCount.hpp"

namespace offlineComp {

// With what "entity" and id 12 the text is "entity 12"; with noId it is "entity" alone.
std::string Where::text() const {
    return id == noId ? std::string(what) : std::string(what) + " " + std::to_string(id);
}

// Must not return: callers go on to use the iterator or value they have just found to be bad. A
// missing key reads as: entity 12: key "energy" is missing.
void failKey(const Where& where, const char* key, const std::string& problem) {
    throw SaveError(where.text() + ": key \"" + key + "\" " + problem);
}

namespace {

// J is deduced as const or not, so one body serves both overloads of requireKey and requireObject.
template <typename J> J& keyOf(J& obj, const char* key, const Where& where) {
    // Without this test, find on a non-object would give end() and the error would wrongly say
    // that the key is missing.
    if (!obj.is_object())
        failKey(where, key, std::string("read from a ") + obj.type_name() + ", not an object");
    const auto it = obj.find(key);
    if (it == obj.end())
        failKey(where, key, "is missing");
    return *it;
}

template <typename J> J& objectOf(J& obj, const char* key, const Where& where) {
    auto& value = keyOf(obj, key, where);
    if (!value.is_object())
        failKey(where, key, std::string("is a ") + value.type_name() + ", not an object");
    return value;
}

} // namespace

const nlohmann::json& requireKey(const nlohmann::json& obj, const char* key, const Where& where) {
    return keyOf(obj, key, where);
}

nlohmann::json& requireKey(nlohmann::json& obj, const char* key, const Where& where) {
    return keyOf(obj, key, where);
}

const nlohmann::json& requireObject(const nlohmann::json& obj, const char* key, const Where& where) {
    return objectOf(obj, key, where);
}

nlohmann::json& requireObject(nlohmann::json& obj, const char* key, const Where& where) {
    return objectOf(obj, key, where);
}

const nlohmann::json& requireArray(const nlohmann::json& obj, const char* key, const Where& where) {
    const auto& value = keyOf(obj, key, where);
    if (!value.is_array())
        failKey(where, key, std::string("is a ") + value.type_name() + ", not an array");
    return value;
}

std::uint32_t readU32Value(const nlohmann::json& value, const char* key, const Where& where) {
    // Negative and fractional numbers pass this test too and go on to readCountU32, with a text
    // such as: entity 12 "energy".
    if (!value.is_number())
        failKey(where, key, std::string("is a ") + value.type_name() + ", not a number");
    return readCountU32(value, (where.text() + " \"" + key + "\"").c_str());
}

std::uint32_t readU32(const nlohmann::json& obj, const char* key, const Where& where) {
    return readU32Value(keyOf(obj, key, where), key, where);
}

bool readBool(const nlohmann::json& obj, const char* key, const Where& where) {
    const auto& value = keyOf(obj, key, where);
    if (!value.is_boolean())
        failKey(where, key, std::string("is a ") + value.type_name() + ", not a boolean");
    return value.get<bool>();
}

ItemTypeMetaData readItmd(const nlohmann::json& obj, const char* key, const Where& where) {
    const auto& value = keyOf(obj, key, where);
    // Only the outer type is checked here; errors inside the item come from its own conversion,
    // not as a SaveError from failKey.
    if (!value.is_object())
        failKey(where, key, std::string("is a ") + value.type_name() + ", not an item");
    return value.get<ItemTypeMetaData>();
}

std::optional<ItemTypeMetaData> readOptionalItmd(const nlohmann::json& obj, const char* key, const Where& where) {
    // A key present with null is not taken as absent: readItmd refuses it.
    if (!obj.contains(key))
        return std::nullopt;
    return readItmd(obj, key, where);
}

EntityKind resolveKind(const nlohmann::json& entity, const Where& where) {
    const auto& from = requireObject(entity, "c_fromPresetEntity", where);
    EntityKind result;
    // The item built from wins when both keys are present, and only it can carry a quality. The
    // type may stay unset, so callers test it before use.
    if (from.contains("itmd_built_from")) {
        const ItemTypeMetaData builtFrom = readItmd(from, "itmd_built_from", where);
        result.type = DataLoader::tryGetPresetEntityTypeFromItemType(builtFrom.getIT());
        if (builtFrom.m_metaData.m_quality)
            result.quality = builtFrom.m_metaData.m_quality->quality;
    } else if (from.contains("preset_entity")) {
        const auto presetEntity = from.at("preset_entity").get<PresetEntity>();
        result.type = DataLoader::getPresetEntityType(presetEntity);
    }
    return result;
}

} // namespace offlineComp
