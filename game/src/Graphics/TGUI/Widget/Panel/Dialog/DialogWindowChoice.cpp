/*
 * Shows a text, an optional widget under it and a row or grid of buttons, and reports the index of
 * the clicked one through onChoice. The layout runs from top to bottom: `last` is the lowest
 * widget so far, and both the next position and the height of the dialog are bound to it. Escape
 * gives the same signal with a preset index, if there is one. The dialog does not close itself;
 * that is left to whoever listens.
 */
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Utils/Assert.hpp"

#include <gui/Global.hpp>
#include <gui/Layout.hpp>

#include <string>

gui::String DialogWindowChoice::choiceName(unsigned int index) {
    return "btnChoice" + std::to_string(index);
}

// With exactly one choice, Escape stands for that choice whatever escapeChoice says. In other
// cases an empty escapeChoice means that Escape chooses nothing, and a given one has to be a valid
// index into choices.
DialogWindowChoice::DialogWindowChoice(const gui::String& text, const std::vector<gui::String>& choices,
                                       const gui::Widget::Ptr& midWidget, std::optional<unsigned int> escapeChoice,
                                       const char* typeName, bool initRenderer)
    : gui::Panel(typeName, initRenderer), m_text(text), m_choices(choices),
      m_escapeChoice(choices.size() == 1 ? std::optional<unsigned int>(0u) : escapeChoice) {
    QM_ASSERT(!m_escapeChoice || *m_escapeChoice < choices.size());
    auto& theme = GuiManager::get().getTheme();
    setRenderer(theme.getRenderer("Panel"));
    const gui::Layout spacing = gui::bindWidth(*this) * 0.05f;
    const float buttonHeight = 2.f * static_cast<float>(gui::getGlobalTextSize());

    auto label = gui::Label::create(text);
    // Measured before any width limit is set, so it is the width of the unwrapped text. In a
    // window 1000 wide, a text of 600 gives a dialog of 690 and a text of 1000 is held at 900.
    const float textWidth = label->getSize().x;
    label->setRenderer(theme.getRenderer("LabelOutline"));
    label->setHorizontalAlignment(gui::Label::HorizontalAlignment::Center);
    label->setVerticalAlignment(gui::Label::VerticalAlignment::Center);
    label->setOrigin(0.5f, 0.f);
    label->setPosition({"50%", spacing});
    add(label, "labelText");
    gui::Widget::Ptr last = label;

    if (midWidget) {
        midWidget->setOrigin(0.5f, 0.f);
        midWidget->setPosition({"50%", gui::bindBottom(last) + spacing});
        // Under the name its maker gave it.
        add(midWidget, midWidget->getWidgetName());
        last = midWidget;
    }

    // The dialog stays alive while a button delivers its click: the toolkit holds the emitter of onChoice.
    if (choices.size() == 1) {
        auto button = ComboButton::create(choices.front());
        button->setOrigin(0.5f, 0.f);
        button->setSize({"44%", buttonHeight});
        button->setPosition({"50%", gui::bindBottom(last) + spacing});
        button->onClick.connect([this] { onChoice.emit(this, 0u); });
        add(button, choiceName(0));
        last = button;
    } else {
        const gui::Layout top = gui::bindBottom(last) + spacing;
        for (unsigned int i = 0; i < choices.size(); ++i) {
            // Two buttons share a row: index 3 gives row 1 and the right column, index 4 gives row
            // 2 and the left one. An odd last button stays on the left.
            const float row = static_cast<float>(i / 2);
            auto button = ComboButton::create(choices[i]);
            button->setOrigin(0.5f, 0.f);
            button->setSize({"44%", buttonHeight});
            button->setPosition({i % 2 == 0 ? "26%" : "74%", top + (spacing + buttonHeight) * row});
            button->onClick.connect([this, i] { onChoice.emit(this, i); });
            add(button, choiceName(i));
            last = button;
        }
    }

    // Never wider than the window less a margin on each side: a longer text wraps inside the dialog instead.
    setSize({gui::bindMin(gui::bindMax("40%", 1.15f * textWidth), "90%"), gui::bindBottom(last) + spacing});
    // The label is a child of the dialog, so the plain pointer is good for as long as this handler
    // can run.
    onSizeChange.connect([l = label.get()](gui::Vector2f size) { l->setMaximumTextWidth(0.9f * size.x); });
    // The size was set before the handler was connected, so the first limit is applied by hand.
    label->setMaximumTextWidth(0.9f * getSize().x);
}

DialogWindowChoice::Ptr DialogWindowChoice::create(const gui::String& text, const std::vector<gui::String>& choices,
                                                   const gui::Widget::Ptr& midWidget,
                                                   std::optional<unsigned int> escapeChoice) {
    return std::make_shared<DialogWindowChoice>(text, choices, midWidget, escapeChoice);
}

void DialogWindowChoice::setEnabled(bool enabled) {
    for (const auto& child : getWidgets())
        child->setEnabled(enabled);
}

gui::Signal& DialogWindowChoice::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onChoice.getName()))
        return onChoice;
    return gui::Panel::getSignal(signalName);
}

void DialogWindowChoice::keyPressed(const gui::Event::KeyEvent& event) {
    if (event.code == sf::Keyboard::Escape && isFocused()) {
        if (m_escapeChoice) {
            // The opener may release the dialog in its handler.
            const auto keepAlive = shared_from_this();
            onChoice.emit(this, *m_escapeChoice);
        }
        // Escape ends here even when it chooses nothing, so the base panel does not get to handle
        // it.
        return;
    }
    gui::Panel::keyPressed(event);
}
