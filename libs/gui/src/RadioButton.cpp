/*
 * Implements a two-state button with text beside it, in an exclusive form and an independent check
 * box form. Mouse and key input lead to toggleByUser and on to setChecked, which updates m_checked
 * and then lets emitChange send the signals. The exclusive form first clears the other checked
 * buttons under the same parent; the check box leaves its neighbours alone. The widget's size
 * covers the box only, so the text is added separately for the full size, hit testing and drawing.
 */
#include "gui/RadioButton.hpp"

#include "gui/RendererTable.hpp"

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
    // The box is a square with the text size as its side; the text lies outside this size and is
    // counted by getFullSize().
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
    return sharedRendererAs<RadioButtonRenderer>();
}

const RadioButtonRenderer* RadioButton::getSharedRenderer() const {
    return sharedRendererAs<RadioButtonRenderer>();
}

RadioButtonRenderer* RadioButton::getRenderer() {
    return rendererAs<RadioButtonRenderer>();
}

void RadioButton::rendererChanged(const String& property) {
    using Table = detail::RendererTable<RadioButton, RadioButtonRenderer>;
    static const Table table{
        Table::cache("TextColor", &RadioButton::m_textColorCached, &RadioButtonRenderer::getTextColor),
        Table::cache("BackgroundColor", &RadioButton::m_backgroundColorCached,
                     &RadioButtonRenderer::getBackgroundColor),
        Table::cache("BorderColor", &RadioButton::m_borderColorCached, &RadioButtonRenderer::getBorderColor),
        Table::cache("CheckColor", &RadioButton::m_checkColorCached, &RadioButtonRenderer::getCheckColor),
        Table::cache("Borders", &RadioButton::m_bordersCached, &RadioButtonRenderer::getBorders),
        Table::cache("TextDistanceRatio", &RadioButton::m_textDistanceRatioCached,
                     &RadioButtonRenderer::getTextDistanceRatio),
        Table::call("TextStyle", [](RadioButton& button,
                                    const RadioButtonRenderer& r) { button.m_text.setStyle(r.getTextStyle()); }),
        Table::texture("TextureUnchecked", &RadioButton::m_spriteUnchecked, &RadioButtonRenderer::getTextureUnchecked),
        Table::texture("TextureChecked", &RadioButton::m_spriteChecked, &RadioButtonRenderer::getTextureChecked),
    };
    if (table.apply(*this, property))
        return;
    ClickableWidget::rendererChanged(property);
    // The base has handled the change by now, so the effective font is up to date when it is
    // passed to m_text.
    if (property == "Font")
        m_text.setFont(getEffectiveFont());
}

void RadioButton::setTextSize(unsigned int size) {
    m_textSizeCached = size;
    m_text.setCharacterSize(size);
}

void RadioButton::emitChange() {
    // The first handler may release the last outside reference, and onChange is still to be sent
    // from this object.
    auto keepAlive = weak_from_this().lock();
    if (m_checked)
        onCheck.emit(this);
    else
        onUncheck.emit(this);
    // The state is read after the first signal. If an onCheck handler unchecks the button, the
    // nested call sends onUncheck and onChange with false, and this line then sends onChange with
    // false once more.
    onChange.emit(this, m_checked);
}

void RadioButton::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    // A button without a parent has no group to clear.
    if (checked && getParent()) {
        for (const auto& w : getParent()->getWidgets()) {
            auto* other = dynamic_cast<RadioButton*>(w.get());
            // Check boxes also pass the cast to RadioButton, so they are excluded by name. The
            // nested setChecked(false) does not enter this loop, which ends the recursion after
            // one level.
            if (other && other != this && !dynamic_cast<CheckBox*>(other) && other->isChecked())
                other->setChecked(false);
        }
    }
    // The others are cleared before this button is set, so their handlers run while it still
    // reports unchecked.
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
    // A user cannot uncheck a button through this method; that takes a setChecked(false) from the
    // program or from another button in the group.
    if (!m_checked)
        setChecked(true);
}

Vector2f RadioButton::getFullSize() const {
    if (m_text.getString().empty())
        return getSize();
    // A box of 18 by 18, a text distance of 5 and text of 60 by 20 give 83 by 20.
    return {getSize().x + textDistance() + m_text.getSize().x, std::max(getSize().y, m_text.getSize().y)};
}

bool RadioButton::isMouseOnWidget(Vector2f pos) const {
    if (FloatRect(getPosition(), getSize()).contains(pos))
        return true;
    if (!m_textClickable || m_text.getString().empty())
        return false;
    const Vector2f textSize = m_text.getSize();
    // The text area begins at the box's right edge, so the gap before the text is clickable too.
    // It is centred on the box: for a box 18 high at y 100 and text 20 high, it starts at y 99.
    return FloatRect(getPosition().x + getSize().x, getPosition().y + (getSize().y - textSize.y) / 2,
                     textDistance() + textSize.x, textSize.y)
        .contains(pos);
}

void RadioButton::leftMouseReleased(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    // The flag is saved before the base handles the release, since that call may reset it. Only a
    // press that began on this button toggles it.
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
    // This must name the same key that keyPressed acts on.
    return event.code == Event::KeyboardKey::Space;
}

Signal& RadioButton::getSignal(String signalName) {
    // The cast gives the list a single element type, since onChange is of a type derived from
    // Signal.
    for (Signal* s : {&onCheck, &onUncheck, static_cast<Signal*>(&onChange)})
        if (s->getName().equalIgnoreCase(signalName))
            return *s;
    return ClickableWidget::getSignal(signalName);
}

void RadioButton::draw(BackendRenderTarget& target, RenderStates states) const {
    const float o = getEffectiveOpacity();
    // The choice between texture and plain shapes is made per state: with only the unchecked
    // texture set, the checked state is drawn from rectangles.
    const Sprite& sprite = m_checked ? m_spriteChecked : m_spriteUnchecked;
    if (sprite.isSet()) {
        Sprite s = sprite;
        s.setSize(getSize());
        s.setOpacity(o);
        target.drawSprite(states, s);
    } else {
        target.drawFilledRect(states, getSize(), m_backgroundColorCached.applyOpacity(o));
        target.drawBorders(states, m_bordersCached, getSize(), m_borderColorCached.applyOpacity(o));
        if (m_checked) {
            RenderStates check = states;
            // The mark fills the middle half of the box: in a 20 by 20 box it is 10 by 10, placed
            // at (5, 5).
            check.transform.translate({getSize().x * 0.25f, getSize().y * 0.25f});
            target.drawFilledRect(check, {getSize().x * 0.5f, getSize().y * 0.5f}, m_checkColorCached.applyOpacity(o));
        }
    }
    if (!m_text.getString().empty()) {
        Text text = m_text;
        text.setColor(m_textColorCached);
        text.setOpacity(o);
        text.setPosition({getSize().x + textDistance(), (getSize().y - text.getSize().y) / 2});
        target.drawText(states, text);
    }
}
} // namespace gui
