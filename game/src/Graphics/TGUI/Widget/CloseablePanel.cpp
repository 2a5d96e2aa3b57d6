#include "Graphics/TGUI/Widget/CloseablePanel.hpp"

#include "Graphics/GuiManager.hpp"

CloseablePanel::CloseablePanel(const char* typeName, bool initRenderer) : gui::Panel(typeName, initRenderer) {
    m_btnClose = ComboButton::create(true, TextureGUIEnum::CLOSE_BTN, 0.07f, {0, 0});
    m_btnClose->setSound(SoundEnum::BUTTON_RETURN);
    m_btnClose->setOrigin(1.f, 0.f);
    const float side = 42.f * GuiManager::get().getScaleFactor();
    m_btnClose->setSize({gui::bindHeight(*m_btnClose), side});
    m_btnClose->setPosition({gui::Layout("100%") - m_margin, m_margin});
    // The panel outlives the call: the toolkit holds it while the click is delivered, and the
    // destructor disconnects the handler.
    m_idCloseHandler = m_btnClose->onClick.connect([this] { onClose.emit(this); });
    add(m_btnClose, "btnClose");
}

CloseablePanel::~CloseablePanel() {
    m_btnClose->onClick.disconnect(m_idCloseHandler);
}

void CloseablePanel::keyPressed(const gui::Event::KeyEvent& event) {
    const auto keepAlive = shared_from_this();
    // An Escape a focused child uses (an open drop-down list closes on it) is the child's only.
    if (event.code == sf::Keyboard::Escape && isFocused() && !gui::Panel::canHandleKeyPress(event))
        onClose.emit(this);
    gui::Panel::keyPressed(event);
}

gui::Signal& CloseablePanel::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onClose.getName()))
        return onClose;
    return gui::Panel::getSignal(signalName);
}
