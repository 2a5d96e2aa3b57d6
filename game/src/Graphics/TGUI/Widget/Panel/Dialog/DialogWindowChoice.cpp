// Provisional: replaced by the dialogs.
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"

#include <gui/Label.hpp>

DialogWindowChoice::DialogWindowChoice(const gui::String& text, const std::vector<gui::String>& choices,
                                       const gui::Widget::Ptr& widget)
    : gui::Panel("DialogWindowChoice"), m_text(text) {
    setSize({"60%", "50%"});
    auto label = gui::Label::create(text);
    label->setOrigin(0.5f, 0.f);
    label->setPosition({"50%", "5%"});
    add(label, "text");
    if (widget) {
        widget->setOrigin(0.5f, 0.5f);
        widget->setPosition({"50%", "50%"});
        add(widget, "widget");
    }
    const float n = static_cast<float>(choices.size());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto button = ComboButton::create(choices[i]);
        button->setOrigin(0.5f, 1.f);
        button->setSize({gui::Layout("80%") / n, "15%"});
        button->setPosition({gui::Layout("100%") * ((static_cast<float>(i) + 0.5f) / n), "95%"});
        button->onClick.connect([this, i] { onChoice.emit(this, static_cast<int>(i)); });
        add(button, "");
        m_buttons.push_back(button);
    }
}

DialogWindowChoice::Ptr DialogWindowChoice::create(const gui::String& text, const std::vector<gui::String>& choices,
                                                   const gui::Widget::Ptr& widget) {
    return std::make_shared<DialogWindowChoice>(text, choices, widget);
}

gui::Signal& DialogWindowChoice::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onChoice.getName()))
        return onChoice;
    return gui::Panel::getSignal(signalName);
}
