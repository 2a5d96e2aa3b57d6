/*
 * Holds the drawing helpers of a land. LandSurfaces renders the land into a texture, then shows it
 * as it is or blurred; create() must have succeeded before beginMap() and present(), and the
 * caller finishes the map with display() in between. TransferAnimations moves sprites from one
 * point to another over one second and draws them in pixels.
 */
#include "Scenes/LandDrawing.hpp"

#include "Components/C_FromPresetEntity.hpp"

#include <algorithm>

bool LandSurfaces::create(sf::Vector2u windowSize) {
    if (windowSize.x == 0 || windowSize.y == 0)
        return false;
    auto map = std::make_unique<sf::RenderTexture>();
    auto blurred = std::make_unique<sf::RenderTexture>();
    const sf::Vector2u small(std::max(1u, windowSize.x / divBlur), std::max(1u, windowSize.y / divBlur));
    // Both textures are made as locals first, so a failure leaves the previous surfaces in use.
    if (!map->create(windowSize.x, windowSize.y) || !blurred->create(small.x, small.y))
        return false;
    map->setSmooth(true);
    blurred->setSmooth(true);
    m_map = std::move(map);
    m_blurred = std::move(blurred);
    m_size = windowSize;
    // The sprites pointed at the textures just replaced; true also resets their rectangle to the
    // new size.
    m_spriteMap.setTexture(m_map->getTexture(), true);
    m_spriteBlurred.setTexture(m_blurred->getTexture(), true);
    m_spriteBlurred.setScale(static_cast<float>(divBlur), static_cast<float>(divBlur));
    return true;
}

sf::RenderTexture& LandSurfaces::beginMap() {
    m_map->clear(sf::Color::Black);
    return *m_map;
}

void LandSurfaces::present(sf::RenderTarget& target, bool blurred) {
    if (!blurred) {
        target.draw(m_spriteMap);
        return;
    }
    m_blurred->clear(sf::Color::Black);
    // The blur is the smoothing of a shrink followed by an enlargement; the map's scale goes back
    // to 1 for the next sharp draw.
    m_spriteMap.setScale(1.f / static_cast<float>(divBlur), 1.f / static_cast<float>(divBlur));
    m_blurred->draw(m_spriteMap);
    m_blurred->display();
    m_spriteMap.setScale(1.f, 1.f);
    target.draw(m_spriteBlurred);
}

void TransferAnimations::add(sf::Vector2f posStart, sf::Vector2f posEnd, const sf::Sprite& sprite) {
    m_transfers.push_back({sf::Time::Zero, posStart, posEnd, sprite});
}

void TransferAnimations::update(sf::Time elapsed) {
    const sf::Time duration = sf::seconds(1.f);
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        it->timeElapsed += elapsed;
        if (it->timeElapsed >= duration) {
            it = m_transfers.erase(it);
            continue;
        }
        const float r = it->timeElapsed / duration;
        // Eases out: halfway in time, r = 0.5 gives e = 0.875, so 87.5 of 100 pixels are done.
        const float e = 1.f - (1.f - r) * (1.f - r) * (1.f - r);
        it->sprite.setPosition(it->posStart + (it->posEnd - it->posStart) * e);
        ++it;
    }
}

void TransferAnimations::draw(sf::RenderTarget& target) const {
    const sf::View previous = target.getView();
    target.setView(target.getDefaultView());
    for (const VisuTransfers& t : m_transfers)
        target.draw(t.sprite);
    target.setView(previous);
}

void centerViewOn(const sf::FloatRect& bounds, sf::View& view) {
    const sf::Vector2f size = view.getSize();
    // The larger ratio makes both sides fit: bounds of 400x100 in an 800x600 view zoom by 0.5,
    // giving 400x300.
    view.zoom(std::max(bounds.width / size.x, bounds.height / size.y));
    view.setCenter(bounds.left + bounds.width / 2.f, bounds.top + bounds.height / 2.f);
}

std::string selectedDebugText(const ecs::registry& reg, ecs::entity selected) {
    if (!reg.valid(selected))
        return "selected: none";
    const auto* from = reg.try_get<C_FromPresetEntity>(selected);
    if (from == nullptr || !from->m_id)
        return "selected: no id";
    return "selected: " + std::to_string(*from->m_id);
}
