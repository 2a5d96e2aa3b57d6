#pragma once

// Input records of the map views and the click timings shared by the scenes and the map canvases.

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

// One click: the pixel relative to the widget's top-left corner, and that pixel through the widget's view.
struct ClickEvent {
    sf::Vector2i cooScreen;
    sf::Vector2f cooMap;

    bool operator==(const ClickEvent&) const = default;
};

// A drag: the press, and the current mouse position.
struct DragEvent {
    ClickEvent cooStart;
    ClickEvent cooCurrent;

    bool operator==(const DragEvent&) const = default;
};

// A pinch or wheel step around a screen pixel.
struct ZoomFingerEvent {
    float delta;
    sf::Vector2i center;

    bool operator==(const ZoomFingerEvent&) const = default;
};

inline const sf::Time timeLongClick = sf::seconds(1.5f);
inline const sf::Time timeDoubleClick = sf::seconds(0.5f);
