#pragma once

// JSON forms of the graphics library's small value types and of std::optional.
// The sf:: converters live in namespace sf so that nlohmann's lookup finds them.

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <optional>

namespace sf {
void to_json(nlohmann::json& j, const sf::Vector2i& vec);
void to_json(nlohmann::json& j, const sf::Vector2f& vec);
void from_json(const nlohmann::json& j, sf::Vector2i& vec);
void from_json(const nlohmann::json& j, sf::Vector2f& vec);
void from_json(const nlohmann::json& j, sf::Vector2u& vec);

// [r, g, b]; alpha is left as it was (255 for a fresh colour).
void from_json(const nlohmann::json& j, sf::Color& color);

// {"us": microseconds}
void to_json(nlohmann::json& j, const sf::Time& time);
void from_json(const nlohmann::json& j, sf::Time& time);
} // namespace sf

namespace nlohmann {
// null for an empty optional, else the value's own form. Only an explicit null reads as empty.
template <typename T> struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& opt) {
        if (opt.has_value())
            j = *opt;
        else
            j = nullptr;
    }

    static void from_json(const json& j, std::optional<T>& opt) {
        if (j.is_null())
            opt.reset();
        else
            opt = j.get<T>();
    }
};
} // namespace nlohmann
