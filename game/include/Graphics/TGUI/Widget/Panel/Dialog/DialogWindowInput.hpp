#pragma once

// A prompt with a one-line edit box and two buttons, "btnConfirm" and "btnCancel", which emit onConfirm and
// onCancel (Escape cancels too); getInput() is the text typed. The edit box takes only text that the given
// regular expression matches whole, at most 100 characters, and shows the default text as a placeholder
// while it is empty. It holds the keyboard focus from construction, so once the dialog is opened as a
// layer (openWindow) typing reaches it without a click.
//
// Sized like the choice dialog: as wide as the larger of 35 % of its parent and 1.15 times the prompt's
// width when built, as high as the bottom of its buttons plus one spacing (0.05 times its width). It
// never removes itself: the opener removes its layer on its signals.

#include <gui/EditBox.hpp>
#include <gui/Panel.hpp>
#include <gui/Signal.hpp>
#include <gui/String.hpp>

class DialogWindowInput : public gui::Panel {
public:
    using Ptr = std::shared_ptr<DialogWindowInput>;

    // Throws gui::Exception naming the expression when regex is not a valid one.
    DialogWindowInput(const gui::String& text, const gui::String& defaultText, const gui::String& regex,
                      const char* typeName = "DialogWindowInput", bool initRenderer = true);
    static Ptr create(const gui::String& text, const gui::String& defaultText, const gui::String& regex);

    const gui::String& getInput() const { return m_editBox->getText(); }
    gui::Signal& getSignal(gui::String signalName) override;
    void keyPressed(const gui::Event::KeyEvent& event) override;

    gui::Signal onConfirm{"onConfirm"};
    gui::Signal onCancel{"onCancel"};

private:
    gui::EditBox::Ptr m_editBox;
};
