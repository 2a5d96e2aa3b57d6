#pragma once

// The market's choice of the land a delivery leaves from: of the player's lands, in order, the one with the
// strictly shortest one-way time; a route of fewer than two coordinates is no route.

#include <gui/String.hpp>

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct LandRoute {
    sf::Vector2i land;
    std::vector<sf::Vector2i> path;
    sf::Time oneWay;
};

inline std::optional<LandRoute>
bestLand(const std::vector<std::pair<sf::Vector2i, gui::String>>& lands,
         const std::function<std::pair<std::vector<sf::Vector2i>, sf::Time>(sf::Vector2i start)>& routeFrom) {
    std::optional<LandRoute> best;
    for (const auto& land : lands) {
        auto [path, oneWay] = routeFrom(land.first);
        if (path.size() < 2)
            continue;
        if (!best || oneWay < best->oneWay)
            best = LandRoute{land.first, std::move(path), oneWay};
    }
    return best;
}
