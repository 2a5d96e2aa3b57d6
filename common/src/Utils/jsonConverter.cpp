/*
 * Converts SFML vectors, colours and times to and from JSON. The functions sit in namespace sf
 * because nlohmann::json finds them by argument-dependent lookup.
 */
#include "Utils/jsonConverter.hpp"

#include "Item/JsonCount.hpp"

#include <cstdint>

namespace sf {
void to_json(nlohmann::json& j, const sf::Vector2i& vec) {
    j = nlohmann::json::array({vec.x, vec.y});
}

void to_json(nlohmann::json& j, const sf::Vector2f& vec) {
    j = nlohmann::json::array({vec.x, vec.y});
}

// at() throws when an element is missing, by which time x may already be set. Extra elements are
// ignored.
void from_json(const nlohmann::json& j, sf::Vector2i& vec) {
    vec.x = readInteger<int>(j.at(0), "x");
    vec.y = readInteger<int>(j.at(1), "y");
}

void from_json(const nlohmann::json& j, sf::Vector2f& vec) {
    vec.x = j.at(0).get<float>();
    vec.y = j.at(1).get<float>();
}

void from_json(const nlohmann::json& j, sf::Vector2u& vec) {
    vec.x = readInteger<unsigned int>(j.at(0), "x");
    vec.y = readInteger<unsigned int>(j.at(1), "y");
}

// Reads three channels and leaves alpha as the caller set it.
void from_json(const nlohmann::json& j, sf::Color& color) {
    color.r = static_cast<sf::Uint8>(readInteger<unsigned int>(j.at(0), "red"));
    color.g = static_cast<sf::Uint8>(readInteger<unsigned int>(j.at(1), "green"));
    color.b = static_cast<sf::Uint8>(readInteger<unsigned int>(j.at(2), "blue"));
}

void to_json(nlohmann::json& j, const sf::Time& time) {
    j = nlohmann::json::object();
    // sf::Time counts whole microseconds, so a written time reads back exactly.
    j["us"] = static_cast<std::int64_t>(time.asMicroseconds());
}

void from_json(const nlohmann::json& j, sf::Time& time) {
    time = sf::microseconds(readInteger<std::int64_t>(j.at("us"), "us"));
}
} // namespace sf
