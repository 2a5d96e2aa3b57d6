#pragma once

// The settings panel as a player reaches it: its list's text buttons and its community button, clicked through the
// GUI root, the list first scrolled with the wheel until the row is in view; and the loading queue's messages that
// "Log out" leaves.

#include "gui/TestWidgets.hpp"

#include "Core/Application.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"

#include <memory>
#include <string>
#include <vector>

namespace settings_test {

inline MyScrollablePanel::Ptr listOf(const SettingsPanel& panel) {
    for (const gui::Widget::Ptr& w : panel.getWidgets())
        if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
            return sp;
    return nullptr;
}

// The list's text buttons, top to bottom: quit, tutorial, log out, local save.
inline std::vector<ComboButton::Ptr> rowButtons(const SettingsPanel& panel) {
    std::vector<ComboButton::Ptr> buttons;
    for (const gui::Widget::Ptr& row : listOf(panel)->getWidgets())
        if (auto button = std::dynamic_pointer_cast<ComboButton>(row))
            buttons.push_back(button);
    return buttons;
}
enum Row : std::size_t { Quit = 0, LaunchTutorial = 1, LogOut = 2, LocalSave = 3 };

// The community chat's button: the title row's picture button hung by its left middle, right of the title.
inline ComboButton::Ptr communityButton(const SettingsPanel& panel) {
    for (const gui::Widget::Ptr& w : panel.getWidgets())
        if (auto button = std::dynamic_pointer_cast<ComboButton>(w);
            button && w->getOrigin() == gui::Vector2f(0.f, 0.5f))
            return button;
    return nullptr;
}

inline bool clickMiddle(const gui::Widget& widget) {
    const gui::Vector2f at = widget.getAbsolutePosition() + widget.getSize() / 2.f;
    return gui_support::click(GuiManager::get().getGui(), static_cast<int>(at.x), static_cast<int>(at.y));
}

// Turns the wheel over the list until the widget lies wholly in its view; false if it never does.
inline bool scrollIntoView(const SettingsPanel& panel, const gui::Widget& widget) {
    const MyScrollablePanel::Ptr list = listOf(panel);
    const gui::Vector2f top = list->getAbsolutePosition();
    const float bottom = top.y + list->getInnerSize().y;
    const gui::Vector2f middle = top + list->getInnerSize() / 2.f;
    for (int i = 0; i < 200; ++i) {
        const float y = widget.getAbsolutePosition().y;
        if (y >= top.y && y + widget.getSize().y <= bottom)
            return true;
        // A turn up scrolls towards the top.
        const float delta = y < top.y ? 1.f : -1.f;
        GuiManager::get().getGui().handleEvent(
            gui_support::wheel(delta, static_cast<int>(middle.x), static_cast<int>(middle.y)));
    }
    return false;
}

// A row of the list clicked at its middle through the GUI root, scrolled into view first.
inline bool clickRow(const SettingsPanel& panel, Row row) {
    const ComboButton::Ptr button = rowButtons(panel).at(row);
    return scrollIntoView(panel, *button) && clickMiddle(*button);
}

// The messages of the application's loading queue, in order.
inline std::vector<std::string> queuedMessages(const Application& app) {
    // Read only: the application gives its queue out const, its tasks only to whoever appends.
    auto& queue = const_cast<LoadingQueue&>(app.getLoadingQueue());
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < queue.tasks().size(); ++i)
        messages.push_back(queue.tasks()[i].message);
    return messages;
}

} // namespace settings_test
