#pragma once

// Checked reading of save records. A missing key or a value of the wrong JSON type raises SaveError naming
// the record and the key; an unsigned 32-bit field outside its range raises the JSON out-of-range error.

#include "Item/ItemTypeMetaData.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class PresetEntityType;

namespace offlineComp {

// A damaged save: the message names the entity (or belt path) and the key.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The computation was stopped through its stop flag before it ended.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("offline computation cancelled") {}
};

// Names a record in error messages: "entity 12", "belt path of first belt 40", "belt_paths[3]".
struct Where {
    static constexpr std::uint64_t noId = ~std::uint64_t{0};
    const char* what;
    std::uint64_t id = noId;
    std::string text() const;
};

[[noreturn]] void failKey(const Where& where, const char* key, const std::string& problem);

const nlohmann::json& requireKey(const nlohmann::json& obj, const char* key, const Where& where);
nlohmann::json& requireKey(nlohmann::json& obj, const char* key, const Where& where);
const nlohmann::json& requireObject(const nlohmann::json& obj, const char* key, const Where& where);
nlohmann::json& requireObject(nlohmann::json& obj, const char* key, const Where& where);
const nlohmann::json& requireArray(const nlohmann::json& obj, const char* key, const Where& where);
std::uint32_t readU32(const nlohmann::json& obj, const char* key, const Where& where);
// A value already at hand (an array element), named by the key it came from.
std::uint32_t readU32Value(const nlohmann::json& value, const char* key, const Where& where);
bool readBool(const nlohmann::json& obj, const char* key, const Where& where);
// The JSON library's error for an unknown item id or a malformed item.
ItemTypeMetaData readItmd(const nlohmann::json& obj, const char* key, const Where& where);
std::optional<ItemTypeMetaData> readOptionalItmd(const nlohmann::json& obj, const char* key, const Where& where);

// What an entity was built as: its kind and its quality ("itmd_built_from" wins over "preset_entity").
struct EntityKind {
    std::shared_ptr<const PresetEntityType> type;
    std::optional<QualityEnum> quality;
};

// Resolves the kind of an entity's object. An empty type: the entity builds nothing. A "preset_entity" that
// names no kind raises std::invalid_argument ("Couldn't parse json to PresetEntity").
EntityKind resolveKind(const nlohmann::json& entity, const Where& where);

} // namespace offlineComp
