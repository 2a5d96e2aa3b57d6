// The sign-in scene's three replies: the token of a sign-in, the renewed token and account of a sign-in with a
// token, and the main land. Inside the reply guard none ends the program, what each reads is what the body holds,
// and no fault's text quotes a text of the body (the bodies carry tokens).

#include "FuzzSupport.hpp"

#include "Network/ConnectionService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/LoginReplies.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using nlohmann::json;

using Reader = std::function<void(const Reply::Body&)>;

// The body with each long text of its object replaced by a marker of the same length that no message holds.
Reply::Body marked(const Reply::Body& body) {
    Reply::Body copy = body;
    if (copy.value.is_object())
        for (auto& [key, value] : copy.value.items())
            if (value.is_string() && value.get<std::string>().size() >= 8) {
                std::string marker;
                while (marker.size() < value.get<std::string>().size())
                    marker += "qZx";
                marker.resize(value.get<std::string>().size());
                value = marker;
            }
    return copy;
}

// Runs a reader; a fault's text may name keys, never a text the body carries. A text of the body may read like the
// fault's own words ("ected a tex"), so the fault is looked at again with the body's texts marked.
bool read(const Reply::Body& body, const Reader& reader) {
    try {
        reader(body);
        return true;
    } catch (const Reply::Malformed&) {
        try {
            reader(marked(body));
        } catch (const Reply::Malformed& fault) {
            fuzz::require(std::string(fault.what()).find("qZxqZxqZ") == std::string::npos,
                          "a fault never quotes the body's texts");
        } catch (...) {
            fuzz::fail("a sign-in reader threw another exception");
        }
        return false;
    } catch (...) {
        fuzz::fail("a sign-in reader threw another exception");
    }
}

bool textAt(const json& value, const char* key, const std::string& read) {
    return value.is_object() && value.contains(key) && value[key].is_string() && value[key].get<std::string>() == read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Reply::Body body = Reply::classify(text);

    std::string jwt;
    if (read(body, [&](const Reply::Body& b) { jwt = LoginReplies::readSignIn(b); }))
        fuzz::require(textAt(body.value, "jwt", jwt), "the token the body holds");

    LoginReplies::Session session;
    if (read(body, [&](const Reply::Body& b) { session = LoginReplies::readSession(b); }))
        // -0 is an account id of 0.
        fuzz::require(
            textAt(body.value, "jwt", session.jwt) && body.value["user_id"].is_number_integer() &&
                (body.value["user_id"].is_number_unsigned() || body.value["user_id"].get<std::int64_t>() == 0) &&
                body.value["user_id"].get<std::uint64_t>() == session.userId,
            "the token and account the body holds");

    sf::Vector2i land;
    if (Reply::guard(ConnectionService::kSignIn, [&] { land = LoginReplies::readMainLand(text); })) {
        const json object = json::parse(text);
        fuzz::require(object["main_land"].is_array() && object["main_land"].size() == 2 &&
                          object["main_land"][0].get<std::int64_t>() == land.x &&
                          object["main_land"][1].get<std::int64_t>() == land.y,
                      "the main land the body holds");
    }
    return 0;
}
