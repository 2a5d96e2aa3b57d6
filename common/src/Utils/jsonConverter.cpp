#include "Utils/jsonConverter.hpp"

#include <cstdint>

namespace sf {
void to_json(nlohmann::json& j, const sf::Vector2i& vec) {
    j = nlohmann::json::array({vec.x, vec.y});
}

void to_json(nlohmann::json& j, const sf::Vector2f& vec) {
    j = nlohmann::json::array({vec.x, vec.y});
}

void from_json(const nlohmann::json& j, sf::Vector2i& vec) {
    vec.x = j.at(0).get<int>();
    vec.y = j.at(1).get<int>();
}

void from_json(const nlohmann::json& j, sf::Vector2f& vec) {
    vec.x = j.at(0).get<float>();
    vec.y = j.at(1).get<float>();
}

void from_json(const nlohmann::json& j, sf::Vector2u& vec) {
    vec.x = j.at(0).get<unsigned int>();
    vec.y = j.at(1).get<unsigned int>();
}

void from_json(const nlohmann::json& j, sf::Color& color) {
    color.r = static_cast<sf::Uint8>(j.at(0).get<unsigned int>());
    color.g = static_cast<sf::Uint8>(j.at(1).get<unsigned int>());
    color.b = static_cast<sf::Uint8>(j.at(2).get<unsigned int>());
}

void to_json(nlohmann::json& j, const sf::Time& time) {
    j = nlohmann::json::object();
    j["us"] = static_cast<std::int64_t>(time.asMicroseconds());
}

void from_json(const nlohmann::json& j, sf::Time& time) {
    time = sf::microseconds(j.at("us").get<std::int64_t>());
}
} // namespace sf
