#pragma once

// A question with one button per answer: a text, an optional widget under it and the choice buttons,
// two to a row (26 % and 74 % of the width), a single choice centred. A button press emits "onChoice"
// with its index among the choices, each time it is pressed. Escape, while the dialog has the focus, emits
// the escape choice (the opener's "No" or "Cancel"; a single choice is its own), so it closes as that
// choice does; a dialog of several choices and no escape choice ignores Escape.
//
// The spacing between widgets is 0.05 times the dialog's width. The dialog sizes itself: as wide as
// the larger of 40 % of its parent and 1.15 times the text's width when built, but at most 90 % of its
// parent, as high as the bottom of its last widget plus one spacing. The text wraps at 90 % of the
// dialog's width, so a long one grows the dialog down, never off the window. The text is shown as
// written (the caller translates it).
//
// It never removes itself: the opener centres it on a layer of its own (openWindow) and removes the
// layer in its onChoice handler, where it may also release the dialog. With no choice at all only the
// opener can remove it.

#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Signal.hpp>
#include <gui/String.hpp>

#include <optional>
#include <vector>

class DialogWindowChoice : public gui::Panel {
public:
    using Ptr = std::shared_ptr<DialogWindowChoice>;

    DialogWindowChoice(const gui::String& text, const std::vector<gui::String>& choices,
                       const gui::Widget::Ptr& midWidget, std::optional<unsigned int> escapeChoice,
                       const char* typeName = "DialogWindowChoice", bool initRenderer = true);
    static Ptr create(const gui::String& text, const std::vector<gui::String>& choices,
                      const gui::Widget::Ptr& midWidget = nullptr,
                      std::optional<unsigned int> escapeChoice = std::nullopt);

    const gui::String& getText() const { return m_text; }
    const std::vector<gui::String>& getChoices() const { return m_choices; }
    // The widget names: "labelText" and the button of each choice, choiceName(index); the middle widget keeps its
    // own.
    static gui::String choiceName(unsigned int index);

    // Acts on every child (text, middle widget, buttons); the panel's own state stays as it was.
    void setEnabled(bool enabled) override;
    gui::Signal& getSignal(gui::String signalName) override;
    void keyPressed(const gui::Event::KeyEvent& event) override;

    gui::SignalUInt onChoice{"onChoice"};

private:
    gui::String m_text;
    std::vector<gui::String> m_choices;
    std::optional<unsigned int> m_escapeChoice;
};
