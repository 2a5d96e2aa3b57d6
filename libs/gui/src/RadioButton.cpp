#include "gui/RadioButton.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Container.hpp"
#include "gui/Theme.hpp"

#include <algorithm>

namespace gui {
std::vector<String> RadioButtonRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    for (const char* n : {"TextColor", "TextColorHover", "TextColorDisabled", "BackgroundColor", "BackgroundColorHover",
                          "BorderColor", "BorderColorHover", "CheckColor", "CheckColorHover", "Borders",
                          "TextDistanceRatio", "TextStyle", "TextureUnchecked", "TextureChecked"})
        names.push_back(n);
    return names;
}

RadioButton::RadioButton(const char* typeName, bool initRenderer) : ClickableWidget(typeName, false) {
    useRenderer(std::make_unique<RadioButtonRenderer>(), initRenderer);
    m_text.setCharacterSize(m_textSizeCached);
}

RadioButton::Ptr RadioButton::create(const String& text) {
    auto button = std::make_shared<RadioButton>();
    button->setText(text);
    button->setSize(
        Layout2d(Vector2f(static_cast<float>(button->m_textSizeCached), static_cast<float>(button->m_textSizeCached))));
    return button;
}

CheckBox::Ptr CheckBox::create(const String& text) {
    auto box = std::make_shared<CheckBox>();
    box->setText(text);
    box->setSize(
        Layout2d(Vector2f(static_cast<float>(box->m_textSizeCached), static_cast<float>(box->m_textSizeCached))));
    return box;
}

RadioButtonRenderer* RadioButton::getSharedRenderer() {
    return static_cast<RadioButtonRenderer*>(Widget::getSharedRenderer());
}

const RadioButtonRenderer* RadioButton::getSharedRenderer() const {
    return static_cast<const RadioButtonRenderer*>(Widget::getSharedRenderer());
}

RadioButtonRenderer* RadioButton::getRenderer() {
    return static_cast<RadioButtonRenderer*>(Widget::getRenderer());
}

void RadioButton::rendererChanged(const String& property) {
    const RadioButtonRenderer* r = getSharedRenderer();
    if (property == "TextColor")
        m_textColorCached = r->getTextColor();
    else if (property == "BackgroundColor")
        m_backgroundColorCached = r->getBackgroundColor();
    else if (property == "BorderColor")
        m_borderColorCached = r->getBorderColor();
    else if (property == "CheckColor")
        m_checkColorCached = r->getCheckColor();
    else if (property == "Borders")
        m_bordersCached = r->getBorders();
    else if (property == "TextDistanceRatio")
        m_textDistanceRatioCached = r->getTextDistanceRatio();
    else if (property == "TextStyle")
        m_text.setStyle(r->getTextStyle());
    else if (property == "TextureUnchecked")
        m_spriteUnchecked.setTexture(r->getTextureUnchecked());
    else if (property == "TextureChecked")
        m_spriteChecked.setTexture(r->getTextureChecked());
    else {
        ClickableWidget::rendererChanged(property);
        if (property == "Font")
            m_text.setFont(m_fontCached);
    }
}

void RadioButton::setTextSize(unsigned int size) {
    m_textSizeCached = size;
    m_text.setCharacterSize(size);
}

void RadioButton::emitChange() {
    auto keepAlive = weak_from_this().lock();
    if (m_checked)
        onCheck.emit(this);
    else
        onUncheck.emit(this);
    onChange.emit(this, m_checked);
}

void RadioButton::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    if (checked && m_parent) {
        for (const auto& w : m_parent->getWidgets()) {
            auto* other = dynamic_cast<RadioButton*>(w.get());
            if (other && other != this && !dynamic_cast<CheckBox*>(other) && other->isChecked())
                other->setChecked(false);
        }
    }
    m_checked = checked;
    emitChange();
}

void CheckBox::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    emitChange();
}

void RadioButton::toggleByUser() {
    if (!m_checked)
        setChecked(true);
}

Vector2f RadioButton::getFullSize() const {
    if (m_text.getString().empty())
        return m_size;
    return {m_size.x + textDistance() + m_text.getSize().x, std::max(m_size.y, m_text.getSize().y)};
}

bool RadioButton::isMouseOnWidget(Vector2f pos) const {
    if (FloatRect(m_position, m_size).contains(pos))
        return true;
    if (!m_textClickable || m_text.getString().empty())
        return false;
    const Vector2f textSize = m_text.getSize();
    return FloatRect(m_position.x + m_size.x, m_position.y + (m_size.y - textSize.y) / 2, textDistance() + textSize.x,
                     textSize.y)
        .contains(pos);
}

void RadioButton::leftMouseReleased(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    const bool wasDown = m_mouseDown;
    ClickableWidget::leftMouseReleased(pos);
    if (wasDown)
        toggleByUser();
}

void RadioButton::keyPressed(const Event::KeyEvent& event) {
    if (event.code == Event::KeyboardKey::Space)
        toggleByUser();
}

bool RadioButton::canHandleKeyPress(const Event::KeyEvent& event) {
    return event.code == Event::KeyboardKey::Space;
}

Signal& RadioButton::getSignal(String signalName) {
    for (Signal* s : {&onCheck, &onUncheck, static_cast<Signal*>(&onChange)})
        if (s->getName().equalIgnoreCase(signalName))
            return *s;
    return ClickableWidget::getSignal(signalName);
}

void RadioButton::draw(BackendRenderTarget& target, RenderStates states) const {
    const float o = m_opacityCached;
    const Sprite& sprite = m_checked ? m_spriteChecked : m_spriteUnchecked;
    if (sprite.isSet()) {
        Sprite s = sprite;
        s.setSize(m_size);
        s.setOpacity(o);
        target.drawSprite(states, s);
    } else {
        target.drawFilledRect(states, m_size, m_backgroundColorCached.applyOpacity(o));
        target.drawBorders(states, m_bordersCached, m_size, m_borderColorCached.applyOpacity(o));
        if (m_checked) {
            RenderStates check = states;
            check.transform.translate({m_size.x * 0.25f, m_size.y * 0.25f});
            target.drawFilledRect(check, {m_size.x * 0.5f, m_size.y * 0.5f}, m_checkColorCached.applyOpacity(o));
        }
    }
    if (!m_text.getString().empty()) {
        Text text = m_text;
        text.setColor(m_textColorCached);
        text.setOpacity(o);
        text.setPosition({m_size.x + textDistance(), (m_size.y - text.getSize().y) / 2});
        target.drawText(states, text);
    }
}
} // namespace gui
