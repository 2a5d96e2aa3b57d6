/*
 * Draws a round badge with a short text at the top left corner of another widget. select hands
 * that widget to a follower, whose callback places the badge again; without a target nothing is
 * drawn.
 */
#include "Graphics/TGUI/Widget/Notif.hpp"

#include <gui/BackendRenderTarget.hpp>
#include <gui/Global.hpp>

Notif::Notif(const char* typeName, bool initRenderer) : gui::Widget(typeName, initRenderer) {
    m_text.setColor({255, 255, 255, 255});
    m_text.setStyle(gui::TextStyle::Bold);
    m_text.setFont(gui::Font::getGlobalFont());
}

Notif::~Notif() = default;

Notif::Ptr Notif::create() {
    return std::make_shared<Notif>();
}

gui::Widget::Ptr Notif::clone() const {
    // The copy is blank: neither text nor target is passed on.
    return std::make_shared<Notif>();
}

void Notif::select(const gui::Widget::Ptr& widget) {
    // The callback holds the badge weakly, so it does not keep its own badge alive.
    // shared_from_this needs a badge already owned by a shared pointer, as create returns.
    const std::weak_ptr<Notif> weakSelf = std::static_pointer_cast<Notif>(shared_from_this());
    m_follower.follow(widget, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->updatePosSizeSprite();
    });
    updatePosSizeSprite();
}

void Notif::updatePosSizeSprite() {
    const auto target = m_follower.target();
    if (!target)
        return;
    const float side = 2.f * static_cast<float>(gui::getGlobalTextSize());
    setSize({side, side});
    const gui::Vector2f size = target->getSize();
    const gui::Vector2f origin = target->getOrigin();
    // Undoes the target's origin: at x = 100, 40 wide with origin 0.5, its left edge is 80.
    setPosition(
        gui::Vector2f(target->getPosition().x - origin.x * size.x, target->getPosition().y - origin.y * size.y));
    centreText();
}

void Notif::setString(const gui::String& text) {
    m_text.setString(text);
    centreText();
}

void Notif::centreText() {
    const gui::Vector2f textSize = m_text.getSize();
    m_text.setPosition({(getSize().x - textSize.x) / 2.f, (getSize().y - textSize.y) / 2.f});
}

bool Notif::isMouseOnWidget(gui::Vector2f pos) const {
    return gui::FloatRect(getPosition(), getSize()).contains(pos);
}

void Notif::draw(gui::BackendRenderTarget& target, gui::RenderStates states) const {
    if (!m_follower.hasTarget())
        return;
    target.drawCircle(states, getSize().x, {0, 180, 255, 255});
    target.drawText(states, m_text);
}
