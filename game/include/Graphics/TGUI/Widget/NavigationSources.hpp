#pragma once

// What the navigation canvases draw: a land of the base scene or the world map. SceneBase implements
// I_NavigationLand and WorldMap implements I_NavigationWorldMap, with these members under their own names,
// so that callers hand std::ref(scene) or std::ref(worldMap) to the canvases.

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Time.hpp>

class I_NavigationLand {
public:
    virtual ~I_NavigationLand() = default;

    // The land's full size in pixels (the tile map's full size).
    virtual sf::Vector2f getNavigationLandSize() const = 0;
    // Draws the land through the view; leaves the view set, neither clears nor displays.
    virtual void drawMapOnTarget(sf::RenderTarget& target, const sf::View& view) = 0;
};

class I_NavigationWorldMap {
public:
    virtual ~I_NavigationWorldMap() = default;

    // Whether the world-map screen is open.
    virtual bool isEnabled() const = 0;
    // Whether the world map's view is gliding towards a target.
    virtual bool isAutoMoving() const = 0;
    virtual const sf::View& getView() const = 0;
    // The rectangle around all lands, in map pixels.
    virtual sf::FloatRect getWorldViewport() const = 0;
    virtual void updateRPS(sf::Time onlyIncreasingTime, sf::Time elapsed) = 0;
    // Restores the target's previous view; neither clears nor displays.
    virtual void drawOnTarget(sf::RenderTarget& target, const sf::View& view, bool drawVehicles, bool drawIcons) = 0;
};
