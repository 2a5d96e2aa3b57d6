/*
 * Maps a pressed key to one call on the scene's actions; the state of the left Control key comes
 * in as a function, so the caller decides how it is read.
 */
#include "Scenes/LandKeys.hpp"

#include <SFML/Window/Keyboard.hpp>

namespace LandKeys {

bool leftControlHeld() {
    return sf::Keyboard::isKeyPressed(sf::Keyboard::LControl);
}

void keyPressed(const sf::Event::KeyEvent& key, LandKeyActions& actions,
                const std::function<bool()>& isLeftControlHeld) {
    switch (key.code) {
        case sf::Keyboard::S:
            // A visited land is not saved, and S without Control does nothing.
            if (isLeftControlHeld() && !actions.isVisiting())
                actions.saveOnServer();
            return;
        case sf::Keyboard::I:
            actions.toggleDetailedMode();
            return;
        case sf::Keyboard::F3:
            actions.toggleDebugMode();
            return;
        case sf::Keyboard::Space:
            actions.togglePause();
            return;
        case sf::Keyboard::Right:
            // Single steps exist only while paused.
            if (actions.isPaused())
                actions.stepOnce();
            return;
        default:
            return;
    }
}

} // namespace LandKeys
