/*
 * Shows an SFML render texture as a widget and creates that texture on first use. Drawing goes
 * through getRenderTexture, which first brings the texture to m_textureSize and then applies a
 * clear that was held back. clear and display are only noted as long as nothing is drawn after
 * them, so a canvas that is cleared but neither drawn on nor shown skips that work. Size and view
 * live in members, which lets setSize, setView and mapPixelToCoords work before there is a
 * texture.
 */
#include "gui/CanvasSFML.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Exception.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

namespace gui {
CanvasSFML::CanvasSFML(const char* typeName, bool initRenderer) : ClickableWidget(typeName, initRenderer) {}

// The copy takes over size and view but neither the texture nor a held clear, so it starts without
// the drawings of the original.
CanvasSFML::CanvasSFML(const CanvasSFML& other)
    : ClickableWidget(other), m_textureSize(other.m_textureSize), m_view(other.m_view), m_viewSet(other.m_viewSet) {}

CanvasSFML::~CanvasSFML() = default;

CanvasSFML::Ptr CanvasSFML::create(const Layout2d& size) {
    auto canvas = std::make_shared<CanvasSFML>();
    canvas->setSize(size);
    return canvas;
}

void CanvasSFML::setSize(const Layout2d& size) {
    ClickableWidget::setSize(size);
    const Vector2u needed(static_cast<unsigned int>(std::ceil(getSize().x)),
                          static_cast<unsigned int>(std::ceil(getSize().y)));
    // The texture size only grows here: from 100x50, a resize to 80x60 asks for 100x60. A width or
    // height of zero leaves it as it was.
    const Vector2u grown(std::max(m_textureSize.x, needed.x), std::max(m_textureSize.y, needed.y));
    if (grown == m_textureSize || needed.x == 0 || needed.y == 0)
        return;
    m_textureSize = grown;
    if (!m_viewSet)
        m_view = getDefaultView();
    if (m_texture)
        ensureTexture();
}

sf::View CanvasSFML::getDefaultView() const {
    return sf::View(sf::FloatRect(0, 0, static_cast<float>(m_textureSize.x), static_cast<float>(m_textureSize.y)));
}

void CanvasSFML::ensureTexture() {
    // A canvas that never had a usable size still gets a 1x1 texture, so that callers have
    // something to draw on.
    if (m_textureSize.x == 0 || m_textureSize.y == 0)
        m_textureSize = {1, 1};
    if (m_texture && Vector2u(m_texture->getSize()) == m_textureSize)
        return;
    const unsigned int maximum = sf::Texture::getMaximumSize();
    if (m_textureSize.x > maximum || m_textureSize.y > maximum) {
        warn("Canvas of " + String::fromNumber(m_textureSize.x) + "x" + String::fromNumber(m_textureSize.y) +
             " pixels capped at the GPU limit of " + String::fromNumber(maximum));
        m_textureSize = {std::min(m_textureSize.x, maximum), std::min(m_textureSize.y, maximum)};
    }
    // The new texture is completed before it replaces the old one, so a failed creation leaves
    // m_texture untouched. Drawings on the old texture are not carried over.
    auto texture = std::make_unique<sf::RenderTexture>();
    if (!texture->create(m_textureSize.x, m_textureSize.y))
        throw Exception("Couldn't create a canvas of " + std::to_string(m_textureSize.x) + "x" +
                        std::to_string(m_textureSize.y) + " pixels");
    texture->setView(m_viewSet ? m_view : getDefaultView());
    m_texture = std::move(texture);
}

sf::RenderTexture& CanvasSFML::getRenderTexture() {
    ensureTexture();
    applyClear();
    return *m_texture;
}

void CanvasSFML::applyClear() {
    if (!m_heldClear)
        return;
    // The clear runs before the display, in the order they were requested. Both are then
    // forgotten, so they take effect once.
    m_texture->clear(*m_heldClear);
    if (m_heldDisplay)
        m_texture->display();
    m_heldClear.reset();
    m_heldDisplay = false;
}

void CanvasSFML::clear(Color color) {
    ensureTexture();
    // A later clear replaces an earlier held one, and a display held for the earlier one is
    // dropped with it.
    m_heldClear = color;
    m_heldDisplay = false;
}

void CanvasSFML::draw(const sf::Drawable& drawable, const sf::RenderStates& states) {
    getRenderTexture().draw(drawable, states);
}

void CanvasSFML::draw(const sf::Vertex* vertices, std::size_t count, sf::PrimitiveType type,
                      const sf::RenderStates& states) {
    getRenderTexture().draw(vertices, count, type, states);
}

void CanvasSFML::display() {
    // A clear that is still held means nothing was drawn since, so the display can wait along with
    // it.
    if (m_heldClear) {
        m_heldDisplay = true;
        return;
    }
    getRenderTexture().display();
}

void CanvasSFML::setView(const sf::View& view) {
    // Kept in a member as well, because a texture created later takes its view from there.
    m_view = view;
    m_viewSet = true;
    if (m_texture)
        m_texture->setView(view);
}

// Turns the viewport into whole pixels, scales the pixel to the range -1 to 1 with y pointing up,
// and undoes the view's transform. For a 200x100 target with a full viewport, pixel (50, 25)
// becomes (-0.5, 0.5). An empty viewport gives (0, 0) instead of a division by zero.
sf::Vector2f mapPixelToCoords(const sf::View& view, sf::Vector2i pixel, sf::Vector2u targetSize) {
    const sf::FloatRect viewport = view.getViewport();
    const float width = static_cast<float>(targetSize.x);
    const float height = static_cast<float>(targetSize.y);
    const sf::IntRect port(
        static_cast<int>(0.5f + width * viewport.left), static_cast<int>(0.5f + height * viewport.top),
        static_cast<int>(0.5f + width * viewport.width), static_cast<int>(0.5f + height * viewport.height));
    if (port.width == 0 || port.height == 0)
        return {0, 0};
    const sf::Vector2f normalized(-1.f + 2.f * static_cast<float>(pixel.x - port.left) / static_cast<float>(port.width),
                                  1.f - 2.f * static_cast<float>(pixel.y - port.top) / static_cast<float>(port.height));
    return view.getInverseTransform().transformPoint(normalized);
}

Vector2f CanvasSFML::mapPixelToCoords(Vector2i pixel) const {
    // Over a target of the texture's size, which is known before the texture exists.
    return Vector2f(gui::mapPixelToCoords(m_viewSet ? m_view : getDefaultView(), pixel, m_textureSize));
}

void CanvasSFML::draw(BackendRenderTarget& target, RenderStates states) const {
    // Shown, the texture's pixels are used: what is held is applied first.
    const_cast<CanvasSFML*>(this)->getRenderTexture();
    // The texture can be larger than the widget after it shrank, so only the part matching the
    // current size is shown.
    const IntRect used(0, 0, static_cast<int>(std::ceil(getSize().x)), static_cast<int>(std::ceil(getSize().y)));
    target.drawSfmlTexture(states, m_texture->getTexture(), used, getSize(),
                           Color(255, 255, 255).applyOpacity(getEffectiveOpacity()));
}
} // namespace gui
