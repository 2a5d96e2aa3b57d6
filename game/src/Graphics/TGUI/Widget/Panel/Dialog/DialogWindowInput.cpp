/*
 * Asks for one line of text, with a button to confirm and one to cancel. The signals onConfirm and
 * onCancel carry the dialog itself and not the text, and the dialog stays open until a listener
 * removes it. The widgets are stacked by binding each to the bottom of the one above, and the
 * height of the dialog follows from the buttons.
 */
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowInput.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>

DialogWindowInput::DialogWindowInput(const gui::String& text, const gui::String& defaultText, const gui::String& regex,
                                     const char* typeName, bool initRenderer)
    : gui::Panel(typeName, initRenderer) {
    auto& theme = GuiManager::get().getTheme();
    setRenderer(theme.getRenderer("Panel"));
    const gui::Layout spacing = gui::bindWidth(*this) * 0.05f;
    const float rowHeight = 2.f * static_cast<float>(gui::getGlobalTextSize());

    auto prompt = gui::Label::create(text);
    // Taken while the text is unwrapped; the dialog becomes 15 % wider than this, or 35 % of its
    // parent if that is more.
    const float textWidth = prompt->getSize().x;
    prompt->setRenderer(theme.getRenderer("LabelOutline"));
    prompt->setHorizontalAlignment(gui::Label::HorizontalAlignment::Center);
    prompt->setOrigin(0.5f, 0.f);
    prompt->setPosition({"50%", spacing});
    add(prompt, "labelPrompt");

    m_editBox = gui::EditBox::create();
    m_editBox->setRenderer(theme.getRenderer("EditBox"));
    m_editBox->setDefaultText(defaultText);
    m_editBox->setInputValidator(regex);
    m_editBox->setMaximumCharacters(100);
    m_editBox->setOrigin(0.5f, 0.f);
    m_editBox->setSize({"50%", rowHeight});
    m_editBox->setPosition({"50%", gui::bindBottom(prompt) + spacing});
    add(m_editBox, "editBox");

    auto confirm = ComboButton::create(tr("Confirm"));
    confirm->setOrigin(0.5f, 0.f);
    confirm->setSize({"35%", rowHeight});
    // With the origin in the middle, the two buttons cover 9.5 % to 44.5 % and 55.5 % to 90.5 % of
    // the width, so they stand evenly around the centre.
    confirm->setPosition({"27%", gui::bindBottom(m_editBox) + spacing});
    confirm->onClick.connect([this] { onConfirm.emit(this); });
    add(confirm, "btnConfirm");

    auto cancel = ComboButton::create(tr("Cancel"));
    cancel->setOrigin(0.5f, 0.f);
    cancel->setSize({"35%", rowHeight});
    cancel->setPosition({"73%", gui::bindBottom(m_editBox) + spacing});
    cancel->onClick.connect([this] { onCancel.emit(this); });
    add(cancel, "btnCancel");

    // The player can type at once, without a click into the box first.
    m_editBox->setFocused(true);
    setSize({gui::bindMax("35%", 1.15f * textWidth), gui::bindBottom(cancel) + spacing});
}

DialogWindowInput::Ptr DialogWindowInput::create(const gui::String& text, const gui::String& defaultText,
                                                 const gui::String& regex) {
    return std::make_shared<DialogWindowInput>(text, defaultText, regex);
}

// The dialog's own signals are matched by name, without regard to case, before the base class is
// asked.
gui::Signal& DialogWindowInput::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onConfirm.getName()))
        return onConfirm;
    if (signalName.equalIgnoreCase(onCancel.getName()))
        return onCancel;
    return gui::Panel::getSignal(signalName);
}

void DialogWindowInput::keyPressed(const gui::Event::KeyEvent& event) {
    // A handler may release the dialog while the key is still being handled, either through
    // onCancel or inside the base class, so the pointer covers both ways.
    const auto keepAlive = shared_from_this();
    if (event.code == sf::Keyboard::Escape && isFocused()) {
        onCancel.emit(this);
        return;
    }
    gui::Panel::keyPressed(event);
}
