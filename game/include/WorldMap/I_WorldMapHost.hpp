#pragma once

// What the world map needs from the program: the window's size, opening a land, and the failure path of
// its loading tasks. The application implements it; tests use world_support::FakeWorldMapHost.

#include <SFML/System/Vector2.hpp>

#include <string>

struct VisitParam;

class I_WorldMapHost {
public:
    virtual ~I_WorldMapHost() = default;

    // The render window's size in screen pixels; may have a zero side (a window never opened).
    virtual sf::Vector2u getWindowSize() const = 0;
    virtual void launchSceneBase(const VisitParam& visitParam, sf::Vector2i cooLand) = 0;
    // Abandons the loading, signs out and shows tr(errorId).
    virtual void failLoading(const std::string& errorId) = 0;
};
