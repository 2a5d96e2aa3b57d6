/*
 * Turns the text of a server reply into checked C++ values. classify sorts the text into a kind,
 * expectObject lets only a plain object through, and the getters then read single keys. Each keyed
 * getter finds its value with field and hands it to the matching as-function, with the key as the
 * name in the error text. Bad data is reported by throwing Malformed, so decoding code belongs
 * inside guard, which logs the problem and returns false. The last two functions show errors to
 * the player through the client host.
 */
#include "Network/Reply.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/GameClient.hpp"
#include "Utils/common.hpp"

#include <limits>

namespace Reply {
namespace {

using nlohmann::json;

// Marked noreturn so the checks can call it without a return after it; the end of integer, which
// must otherwise return a T, depends on that.
[[noreturn]] void reject(std::string_view what, std::string_view expected) {
    throw Malformed("\"" + std::string(what) + "\": expected " + std::string(expected));
}

// Integers as signed or unsigned 64 bits, whatever the parser chose; floats are refused.
template <class T> T integer(const json& value, std::string_view what, std::string_view expected) {
    // The unsigned test must come first, because is_number_integer is also true for unsigned
    // values. Reading 18446744073709551615 as a signed 64-bit number would turn it into -1.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        // The maximum of T is widened to 64 bits before comparing, so nothing is cut off: for a
        // 32-bit signed T, 2147483647 passes and 2147483648 is refused.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            reject(what, expected);
        return static_cast<T>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            // The sign is tested before the cast, since -1 cast to unsigned would become the
            // largest 64-bit value and pass the range check when T has 64 bits.
            if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max())
                reject(what, expected);
        } else {
            if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
                reject(what, expected);
        }
        return static_cast<T>(v);
    }
    reject(what, expected);
}

// Runs common's converter, naming the value in its error.
template <class T> T converted(const json& value, std::string_view what, std::string_view expected) {
    // The library's exceptions derive straight from std::exception, so they need their own handler
    // beside the two standard families. Each becomes a Malformed that keeps the original message
    // in brackets.
    try {
        T out{};
        from_json(value, out);
        return out;
    } catch (const json::exception& e) {
        throw Malformed("\"" + std::string(what) + "\": expected " + std::string(expected) + " (" + e.what() + ")");
    } catch (const std::logic_error& e) {
        throw Malformed("\"" + std::string(what) + "\": expected " + std::string(expected) + " (" + e.what() + ")");
    } catch (const std::runtime_error& e) {
        throw Malformed("\"" + std::string(what) + "\": expected " + std::string(expected) + " (" + e.what() + ")");
    }
}

} // namespace

// Never throws on bad JSON; the problem is recorded in kind and detail. For example, {"error":"x"}
// is a Refusal with detail "x", {"error":5} is Malformed, {"a":1} is an Object and [1] is a Value.
// An empty text returns the default-built Body.
Body classify(const std::string& text) {
    Body body;
    if (text.empty())
        return body;
    try {
        body.value = json::parse(text);
    } catch (const json::exception& e) {
        // Not only syntax: a number beyond a double (1e400) is the library's out_of_range.
        body.kind = Kind::Malformed;
        body.detail = e.what();
        return body;
    }
    if (!body.value.is_object()) {
        body.kind = Kind::Value;
        return body;
    }
    // The mere presence of "error" decides, so an object that also holds other keys is still a
    // refusal.
    auto error = body.value.find("error");
    if (error == body.value.end()) {
        body.kind = Kind::Object;
    } else if (error->is_string()) {
        body.kind = Kind::Refusal;
        body.detail = error->get<std::string>();
    } else {
        body.kind = Kind::Malformed;
        body.detail = "\"error\" is not a text";
    }
    return body;
}

// Returns a reference into the body, which must outlive its use. The other kinds throw, each with
// its own message, and a malformed body passes on the detail that classify stored.
const json& expectObject(const Body& body) {
    switch (body.kind) {
        case Kind::Object:
            return body.value;
        case Kind::Empty:
            throw Malformed("empty body where an object was expected");
        case Kind::Refusal:
            throw Malformed("refusal \"" + body.detail + "\" where an object was expected");
        case Kind::Value:
            throw Malformed("a JSON value that is not an object");
        case Kind::Malformed:
            break;
    }
    throw Malformed(body.detail);
}

json parseObject(const std::string& text) {
    Body body = classify(text);
    // Called only for its throw; past this line the value is an object and can be moved out.
    expectObject(body);
    return std::move(body.value);
}

// A key that is present with null counts as found, so the nullable getters accept null but still
// throw on a missing key. The reference points into obj and lives no longer than it does.
const json& field(const json& obj, std::string_view key) {
    if (!obj.is_object())
        throw Malformed("expected an object holding \"" + std::string(key) + "\"");
    auto it = obj.find(key);
    if (it == obj.end())
        throw Malformed("missing key \"" + std::string(key) + "\"");
    return *it;
}

// The bounds are checked here because the library's const operator[] doesn't check them. Index 2
// on an array of two elements throws and asks for at least 3.
const json& at(const json& array, std::size_t index) {
    if (!array.is_array() || index >= array.size())
        throw Malformed("expected an array of at least " + std::to_string(index + 1) + " elements");
    return array[index];
}

std::uint64_t asU64(const json& value, std::string_view what) {
    return integer<std::uint64_t>(value, what, "an unsigned 64-bit integer");
}
std::uint32_t asU32(const json& value, std::string_view what) {
    return integer<std::uint32_t>(value, what, "an unsigned 32-bit integer");
}
std::int64_t asI64(const json& value, std::string_view what) {
    return integer<std::int64_t>(value, what, "a signed 64-bit integer");
}
std::int32_t asI32(const json& value, std::string_view what) {
    return integer<std::int32_t>(value, what, "a signed 32-bit integer");
}

// Whole numbers are accepted too, so 7 reads as 7.0. Large or very precise values are rounded to
// what a float can hold.
float asF32(const json& value, std::string_view what) {
    if (!value.is_number())
        reject(what, "a number");
    return value.get<float>();
}

bool asBoolean(const json& value, std::string_view what) {
    if (!value.is_boolean())
        reject(what, "a boolean");
    return value.get<bool>();
}

std::string asText(const json& value, std::string_view what) {
    if (!value.is_string())
        reject(what, "a text");
    return value.get<std::string>();
}

std::optional<std::string> asNullableText(const json& value, std::string_view what) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        reject(what, "a text or null");
    return value.get<std::string>();
}

std::optional<std::uint64_t> asNullableU64(const json& value, std::string_view what) {
    if (value.is_null())
        return std::nullopt;
    return integer<std::uint64_t>(value, what, "an unsigned 64-bit integer or null");
}

// Exactly two elements are required, so [1, 2, 3] is refused, and so is [1.5, 2] because integer
// takes no floats.
sf::Vector2i asVector2i(const json& value, std::string_view what) {
    if (!value.is_array() || value.size() != 2)
        reject(what, "[x, y]");
    return {integer<std::int32_t>(value[0], what, "[x, y] of signed 32-bit integers"),
            integer<std::int32_t>(value[1], what, "[x, y] of signed 32-bit integers")};
}

// The time travels as whole microseconds: {"us": 1500000} becomes 1.5 seconds. Negative values
// pass.
sf::Time asTime(const json& value, std::string_view what) {
    if (!value.is_object() || !value.contains("us"))
        reject(what, "a time {\"us\": integer}");
    return sf::microseconds(integer<std::int64_t>(value["us"], what, "a time {\"us\": signed 64-bit integer}"));
}

const json& asObject(const json& value, std::string_view what) {
    if (!value.is_object())
        reject(what, "an object");
    return value;
}

const json& asArray(const json& value, std::string_view what) {
    if (!value.is_array())
        reject(what, "an array");
    return value;
}

ItemStack asStack(const json& value, std::string_view what) {
    asObject(value, what);
    // The result is dropped on purpose, since only the check matters. The library converts numbers
    // without a range check, so a count of -1 or 2.5 could otherwise be silently changed into
    // another number.
    asU32(field(value, "nb"), "nb");
    return converted<ItemStack>(value, what, "an item stack");
}

ItemTypeMetaData asItemTypeMetaData(const json& value, std::string_view what) {
    return converted<ItemTypeMetaData>(asObject(value, what), what, "an item with metadata");
}

// Both JSON shapes are let through to the converter, which decides whether the content fits.
Inventory asInventory(const json& value, std::string_view what) {
    if (!value.is_object() && !value.is_array())
        reject(what, "an inventory");
    return converted<Inventory>(value, what, "an inventory");
}

CloudStorage asCloudStorage(const json& value, std::string_view what) {
    return converted<CloudStorage>(asObject(value, what), what, "a cloud storage");
}

std::uint64_t u64(const json& obj, std::string_view key) {
    return asU64(field(obj, key), key);
}
std::uint32_t u32(const json& obj, std::string_view key) {
    return asU32(field(obj, key), key);
}
std::int64_t i64(const json& obj, std::string_view key) {
    return asI64(field(obj, key), key);
}
std::int32_t i32(const json& obj, std::string_view key) {
    return asI32(field(obj, key), key);
}
float f32(const json& obj, std::string_view key) {
    return asF32(field(obj, key), key);
}
bool boolean(const json& obj, std::string_view key) {
    return asBoolean(field(obj, key), key);
}
std::string text(const json& obj, std::string_view key) {
    return asText(field(obj, key), key);
}
std::optional<std::string> nullableText(const json& obj, std::string_view key) {
    return asNullableText(field(obj, key), key);
}
std::optional<std::uint64_t> nullableU64(const json& obj, std::string_view key) {
    return asNullableU64(field(obj, key), key);
}
sf::Vector2i vector2i(const json& obj, std::string_view key) {
    return asVector2i(field(obj, key), key);
}
sf::Time time(const json& obj, std::string_view key) {
    return asTime(field(obj, key), key);
}
const json& object(const json& obj, std::string_view key) {
    return asObject(field(obj, key), key);
}
const json& array(const json& obj, std::string_view key) {
    return asArray(field(obj, key), key);
}
ItemStack stack(const json& obj, std::string_view key) {
    return asStack(field(obj, key), key);
}
ItemTypeMetaData itemTypeMetaData(const json& obj, std::string_view key) {
    return asItemTypeMetaData(field(obj, key), key);
}
Inventory inventory(const json& obj, std::string_view key) {
    return asInventory(field(obj, key), key);
}
CloudStorage cloudStorage(const json& obj, std::string_view key) {
    return asCloudStorage(field(obj, key), key);
}

// Returns true only when fn ran to its end. What fn wrote before throwing stays written, so
// callers should fill locals and commit them after success, as MapService::readStorage does.
// Exceptions outside the listed types pass through to the caller.
bool guard(std::string_view route, const std::function<void()>& fn) {
    std::string what;
    try {
        fn();
        return true;
    } catch (const Malformed& e) {
        what = e.what();
    } catch (const json::exception& e) {
        what = e.what();
    } catch (const std::invalid_argument& e) {
        what = e.what();
    } catch (const std::out_of_range& e) {
        what = e.what();
    } catch (const std::runtime_error& e) {
        what = e.what();
    }
    LOG_ERROR(logger, "Unusable reply to {}: {}", route, what);
    return false;
}

// The result is false with or without a host, so a failing function can return this call directly.
bool failInGame() {
    if (I_ClientHost* host = GameClient::get()->getApplication())
        host->broadcastError(tr("Error when requesting"));
    return false;
}

// The id serves as the translation key for the player's message, while the log keeps it
// untranslated. Without a host only the log line remains.
void toastRefusal(const std::string& id) {
    LOG_ERROR(logger, "Error: {}", id);
    if (I_ClientHost* host = GameClient::get()->getApplication())
        host->broadcastError(tr(id));
}

} // namespace Reply
