#pragma once

// Pieces of the base scene's frame that need no scene: the land's two surfaces (sharp, and blurred by a reduction
// to a quarter and back), the transfer animations of items moving across the screen, centring a view on a sprite
// and the debug panel's line about the selection.

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Time.hpp>
#include <ecs/registry.hpp>

#include <memory>
#include <string>
#include <vector>

// The land's off-screen textures at window size. Needs a display.
class LandSurfaces {
public:
    static constexpr unsigned int divBlur = 4;

    // Creates both textures again; a zero width or height keeps the previous ones and returns false.
    bool create(sf::Vector2u windowSize);
    sf::Vector2u getSize() const { return m_size; }
    bool isCreated() const { return m_map != nullptr; }
    // Cleared to opaque black, ready for the land's drawing; display() it after.
    sf::RenderTexture& beginMap();
    // The land sharp, or blurred when a window on top asks for it, drawn with the target's current view.
    void present(sf::RenderTarget& target, bool blurred);

private:
    sf::Vector2u m_size;
    std::unique_ptr<sf::RenderTexture> m_map;
    std::unique_ptr<sf::RenderTexture> m_blurred;
    sf::Sprite m_spriteMap;
    sf::Sprite m_spriteBlurred;
};

// One item picture moving from one window point to another in one second, fast at first.
struct VisuTransfers {
    sf::Time timeElapsed;
    sf::Vector2f posStart;
    sf::Vector2f posEnd;
    sf::Sprite sprite;
};

class TransferAnimations {
public:
    void add(sf::Vector2f posStart, sf::Vector2f posEnd, const sf::Sprite& sprite);
    // Advances each animation by the frame time; those whose second has passed are dropped.
    void update(sf::Time elapsed);
    // In window pixels: the target's default view is set for it and the previous view put back.
    void draw(sf::RenderTarget& target) const;
    const std::vector<VisuTransfers>& get() const { return m_transfers; }

private:
    std::vector<VisuTransfers> m_transfers;
};

// Zooms the view so that the bounds fit and touch its edges in one direction, centred on them.
void centerViewOn(const sf::FloatRect& bounds, sf::View& view);

// "selected: <id>", "selected: no id", or "selected: none" when no living entity is selected.
std::string selectedDebugText(const ecs::registry& reg, ecs::entity selected);
