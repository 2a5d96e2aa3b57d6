/*
 * Draws a pulsing frame around another widget. select ties the selector to a target through
 * m_follower, which calls updatePosSizeSprite when the target moves or is resized; updateTime then
 * rescales the sprite around that box. The target's position is copied without conversion, so both
 * widgets need the same parent coordinates.
 */
#include "Graphics/TGUI/Widget/Selector.hpp"

#include "Graphics/GuiManager.hpp"

#include <gui/BackendRenderTarget.hpp>

#include <cmath>

Selector::Selector(const char* typeName, bool initRenderer) : gui::Widget(typeName, initRenderer) {
    m_spriteSelector.setTexture(*GuiManager::get().getTextureTGUI(TextureGUIEnum::SELECTOR));
    // Nothing to draw until a target gives the frame its size.
    m_spriteSelector.setSize({0, 0});
}

Selector::~Selector() = default;

Selector::Ptr Selector::create() {
    return std::make_shared<Selector>();
}

gui::Widget::Ptr Selector::clone() const {
    return std::make_shared<Selector>();
}

void Selector::select(const gui::Widget::Ptr& widget) {
    // shared_from_this needs a selector already owned by a shared pointer, as create gives. The
    // callback keeps a weak one, so the target's signals do not hold the selector alive.
    const std::weak_ptr<Selector> weakSelf = std::static_pointer_cast<Selector>(shared_from_this());
    m_follower.follow(widget, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->updatePosSizeSprite();
    });
    // The signals report later changes only, so the first placement is made here.
    updatePosSizeSprite();
}

void Selector::updatePosSizeSprite() {
    const auto target = m_follower.target();
    if (!target)
        return;
    const gui::Vector2f size = target->getSize();
    const gui::Vector2f origin = target->getOrigin();
    setSize(size);
    // The position refers to the target's origin point; stepping back gives its top-left corner: x
    // 100, width 40 and origin 0.5 give 80.
    setPosition(
        gui::Vector2f(target->getPosition().x - origin.x * size.x, target->getPosition().y - origin.y * size.y));
    m_sizeNoScale = size;
    m_spriteSelector.setSize(size);
    m_spriteSelector.setPosition({0, 0});
}

// Swings between 0.99375 and 1.11875, about once every 2.5 seconds.
float Selector::pulseScale(sf::Time time) {
    return 1.05625f + std::sin(2.5f * time.asSeconds()) / 16.f;
}

bool Selector::updateTime(gui::Duration elapsed) {
    const bool changed = gui::Widget::updateTime(elapsed);
    if (!isVisible() || !m_follower.hasTarget())
        return changed;
    m_timeSave += sf::Time(elapsed);
    const float scale = pulseScale(m_timeSave);
    // Scales from the stored unscaled size, so the pulses do not build up on each other.
    const gui::Vector2f spriteSize = m_sizeNoScale * scale;
    m_spriteSelector.setSize(spriteSize);
    // Half the growth goes to each side: 100 wide at scale 1.1 gives 110, placed at -5.
    m_spriteSelector.setPosition(-(spriteSize - m_sizeNoScale) / 2.f);
    return true;
}

bool Selector::isMouseOnWidget(gui::Vector2f pos) const {
    if (!gui::FloatRect(getPosition(), getSize()).contains(pos))
        return false;
    // The point is converted to the sprite's own coordinates, which shift with the pulse.
    return !m_spriteSelector.isTransparentPixel(pos - getPosition() - m_spriteSelector.getPosition());
}

void Selector::draw(gui::BackendRenderTarget& target, gui::RenderStates states) const {
    if (m_spriteSelector.getSize().x <= 0 || m_spriteSelector.getSize().y <= 0)
        return;
    gui::Sprite sprite = m_spriteSelector;
    sprite.setOpacity(getEffectiveOpacity());
    target.drawSprite(states, sprite);
}
