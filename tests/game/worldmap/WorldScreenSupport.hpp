#pragma once

// Reading and clicking the world-map screen's widgets as a player would, for the display and server programs.

#include "land/SceneFixture.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"

#include <gui/Container.hpp>
#include <gui/Label.hpp>

#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace worldmap_test {

inline sf::Event mouse(sf::Event::EventType type, sf::Vector2i at) {
    sf::Event e{};
    e.type = type;
    e.mouseButton = {sf::Mouse::Left, at.x, at.y};
    return e;
}

// The text of a label, or of a text button's label.
inline std::string textOf(const gui::Widget::Ptr& widget) {
    if (const auto label = std::dynamic_pointer_cast<gui::Label>(widget))
        return label->getText().toStdString();
    if (const auto button = std::dynamic_pointer_cast<ComboButton>(widget))
        if (const auto label = button->get<gui::Label>("label"))
            return label->getText().toStdString();
    return {};
}

inline std::vector<std::string> textsOf(const gui::Container& container) {
    std::vector<std::string> texts;
    for (const auto& widget : container.getWidgets())
        texts.push_back(textOf(widget));
    return texts;
}

inline ComboButton::Ptr buttonOf(const gui::Container& container, const std::string& text) {
    for (const auto& widget : container.getWidgets())
        if (const auto button = std::dynamic_pointer_cast<ComboButton>(widget); button && textOf(button) == text)
            return button;
    return nullptr;
}

// The topmost GUI layer of that kind.
template <typename T> std::shared_ptr<T> topLayerOf() {
    std::vector<gui::Widget::Ptr> all = GuiManager::get().getGui().getWidgets();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto w = std::dynamic_pointer_cast<T>(*it))
            return w;
    return nullptr;
}

inline bool isLayer(const gui::Widget::Ptr& widget) {
    const auto all = GuiManager::get().getGui().getWidgets();
    return std::find(all.begin(), all.end(), widget) != all.end();
}

// A press and release at the widget's centre, through the scene.
inline void clickThrough(SceneBase& scene, const gui::Widget& widget) {
    const gui::Vector2f c = widget.getAbsolutePosition() + widget.getSize() / 2.f;
    const sf::Vector2i at{static_cast<int>(c.x), static_cast<int>(c.y)};
    scene.event(mouse(sf::Event::MouseButtonPressed, at));
    scene.event(mouse(sf::Event::MouseButtonReleased, at));
}

} // namespace worldmap_test
