#pragma once

// Reading server replies without trusting them. Every reply callback, here and in every window of
// the game, reads bodies through this module: a body that is not JSON, lacks a key or holds a value
// of the wrong type or range takes the caller's failure path and never ends the program.
//
//     auto body = Reply::classify(response.text);
//     if (body.kind == Reply::Kind::Refusal) { Reply::toastRefusal(body.detail); return false; }
//     std::uint64_t money = 0;
//     if (!Reply::guard("/market/get_money", [&] { money = Reply::u64(Reply::expectObject(body), "money"); }))
//         return Reply::failInGame();

#include "Item/CloudStorage.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Reply {

// A reply that the readers reject; the text names the key and what was expected.
class Malformed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Kind {
    Empty,     // no bytes: an action that was done
    Refusal,   // an object with a text under "error"
    Object,    // any other object
    Value,     // valid JSON that is not an object
    Malformed, // not JSON (a number beyond a double included), or an "error" that is not a text
};

struct Body {
    Kind kind = Kind::Empty;
    nlohmann::json value; // the parsed body (Refusal, Object, Value)
    std::string detail;   // the refusal's id, or the parse error's text
};

Body classify(const std::string& text);

// The body's object; throws Malformed for every other kind (a refusal included).
const nlohmann::json& expectObject(const Body& body);
// The body parsed as an object, as expectObject(classify(text)) but keeping the value.
nlohmann::json parseObject(const std::string& text);

// The value under `key` of `obj`; throws Malformed when obj is no object or the key is missing.
const nlohmann::json& field(const nlohmann::json& obj, std::string_view key);
// Element `index` of an array; throws Malformed when `array` is no array or too short.
const nlohmann::json& at(const nlohmann::json& array, std::size_t index);

// Typed readers of one value; `what` names it in the error. Integers must be JSON integers within
// the width: never a float, a text, or a value that would wrap.
std::uint64_t asU64(const nlohmann::json& value, std::string_view what);
std::uint32_t asU32(const nlohmann::json& value, std::string_view what);
std::int64_t asI64(const nlohmann::json& value, std::string_view what);
std::int32_t asI32(const nlohmann::json& value, std::string_view what);
float asF32(const nlohmann::json& value, std::string_view what); // any number
bool asBoolean(const nlohmann::json& value, std::string_view what);
std::string asText(const nlohmann::json& value, std::string_view what);
std::optional<std::string> asNullableText(const nlohmann::json& value, std::string_view what);
std::optional<std::uint64_t> asNullableU64(const nlohmann::json& value, std::string_view what);
sf::Vector2i asVector2i(const nlohmann::json& value, std::string_view what); // [x, y] of two i32
sf::Time asTime(const nlohmann::json& value, std::string_view what);         // {"us": i64}
const nlohmann::json& asObject(const nlohmann::json& value, std::string_view what);
const nlohmann::json& asArray(const nlohmann::json& value, std::string_view what);
// The item forms, through common's converters (an unknown item id throws).
ItemStack asStack(const nlohmann::json& value, std::string_view what);
ItemTypeMetaData asItemTypeMetaData(const nlohmann::json& value, std::string_view what);
Inventory asInventory(const nlohmann::json& value, std::string_view what);
CloudStorage asCloudStorage(const nlohmann::json& value, std::string_view what);

// The same readers on the key of an object.
std::uint64_t u64(const nlohmann::json& obj, std::string_view key);
std::uint32_t u32(const nlohmann::json& obj, std::string_view key);
std::int64_t i64(const nlohmann::json& obj, std::string_view key);
std::int32_t i32(const nlohmann::json& obj, std::string_view key);
float f32(const nlohmann::json& obj, std::string_view key);
bool boolean(const nlohmann::json& obj, std::string_view key);
std::string text(const nlohmann::json& obj, std::string_view key);
std::optional<std::string> nullableText(const nlohmann::json& obj, std::string_view key);
std::optional<std::uint64_t> nullableU64(const nlohmann::json& obj, std::string_view key);
sf::Vector2i vector2i(const nlohmann::json& obj, std::string_view key);
sf::Time time(const nlohmann::json& obj, std::string_view key);
const nlohmann::json& object(const nlohmann::json& obj, std::string_view key);
const nlohmann::json& array(const nlohmann::json& obj, std::string_view key);
ItemStack stack(const nlohmann::json& obj, std::string_view key);
ItemTypeMetaData itemTypeMetaData(const nlohmann::json& obj, std::string_view key);
Inventory inventory(const nlohmann::json& obj, std::string_view key);
CloudStorage cloudStorage(const nlohmann::json& obj, std::string_view key);

// Runs a reading function. A rejected reply (Malformed, a JSON error, an unknown item id, a range
// or Base64 error) is logged at Error as "Unusable reply to <route>: <what>" and gives false; the
// caller then takes its own failure path. Nothing read before the failure may be kept.
bool guard(std::string_view route, const std::function<void()>& fn);

// The in-game failure path for callers that name no other: the error toast "Error when requesting".
// Returns false, to stop the chain.
bool failInGame();

// A refusal shown to the player: logs "Error: <id>" and shows the error toast of tr(id). The id is
// neither formatted nor escaped here (the toast escapes it). Every window of the game uses it.
void toastRefusal(const std::string& id);

} // namespace Reply
