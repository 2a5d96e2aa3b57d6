#pragma once

#include <SFML/Window/Keyboard.hpp>

namespace gui {
struct Event {
    // Every key SFML knows, with the same names; Unknown for the rest.
    using KeyboardKey = sf::Keyboard::Key;

    struct KeyEvent {
        KeyboardKey code = sf::Keyboard::Unknown;
        bool alt = false;
        bool control = false;
        bool shift = false;
        bool system = false;
    };

    enum class MouseButton { Left, Right, Middle };
};
} // namespace gui
