#pragma once

// The base scene's keyboard shortcuts: S with the left Control key saves an own land on the server, I toggles the
// detailed view, F3 the debug view, Space pauses, Right steps once while paused. Whether the left Control key is
// held is asked when the key is handled, through a function tests replace.

#include <SFML/Window/Event.hpp>

#include <functional>

class LandKeyActions {
public:
    virtual ~LandKeyActions() = default;
    virtual bool isVisiting() const = 0;
    virtual bool isPaused() const = 0;
    virtual void saveOnServer() = 0;
    virtual void toggleDetailedMode() = 0;
    virtual void toggleDebugMode() = 0;
    virtual void togglePause() = 0;
    virtual void stepOnce() = 0;
};

namespace LandKeys {

// sf::Keyboard::isKeyPressed(sf::Keyboard::LControl).
bool leftControlHeld();

void keyPressed(const sf::Event::KeyEvent& key, LandKeyActions& actions,
                const std::function<bool()>& isLeftControlHeld = &leftControlHeld);

} // namespace LandKeys
