#pragma once

// Provisional: replaced by the dialogs.
// A modal panel: the text, an optional widget below it and one button per choice; "onChoice" carries the index
// of the button pressed.

#include "Graphics/TGUI/Widget/ComboButton.hpp"

#include <gui/Panel.hpp>
#include <gui/Signal.hpp>

#include <vector>

class DialogWindowChoice : public gui::Panel {
public:
    using Ptr = std::shared_ptr<DialogWindowChoice>;

    DialogWindowChoice(const gui::String& text, const std::vector<gui::String>& choices,
                       const gui::Widget::Ptr& widget);
    static Ptr create(const gui::String& text, const std::vector<gui::String>& choices,
                      const gui::Widget::Ptr& widget = nullptr);

    const gui::String& getText() const { return m_text; }
    const std::vector<ComboButton::Ptr>& getButtons() const { return m_buttons; }
    gui::Signal& getSignal(gui::String signalName) override;

    gui::SignalInt onChoice{"onChoice"};

private:
    gui::String m_text;
    std::vector<ComboButton::Ptr> m_buttons;
};
