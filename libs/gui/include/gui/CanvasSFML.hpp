#pragma once

#include "gui/ClickableWidget.hpp"

#include <SFML/Graphics/PrimitiveType.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/View.hpp>

#include <memory>
#include <optional>

namespace sf {
class Drawable;
class RenderTexture;
struct Vertex;
} // namespace sf

namespace gui {

// The pixel through the view over a target of that size, as sf::RenderTarget::mapPixelToCoords computes it,
// without a target; (0, 0) over an empty one.
sf::Vector2f mapPixelToCoords(const sf::View& view, sf::Vector2i pixel, sf::Vector2u targetSize);

// A widget showing an sf::RenderTexture that the program draws on. The texture is made at the first
// pixel operation, at the widget's size rounded up, and afterwards only grows (capped at the GPU's
// limit with a warning); layout and mapping need no display.
//
// A clear is held until the texture is next used (getRenderTexture, draw, display after a draw, the
// widget drawn), so a clear and display with nothing drawn before the next clear costs the renderer
// no pass of its own. Draw on the texture only through a getRenderTexture() made after the clear.
class CanvasSFML : public ClickableWidget {
public:
    using Ptr = std::shared_ptr<CanvasSFML>;
    using ConstPtr = std::shared_ptr<const CanvasSFML>;

    CanvasSFML(const char* typeName = "CanvasSFML", bool initRenderer = true);
    CanvasSFML(const CanvasSFML& other);
    ~CanvasSFML() override;
    static Ptr create(const Layout2d& size = {"100%", "100%"});
    Widget::Ptr clone() const override { return std::make_shared<CanvasSFML>(*this); }

    using Widget::setSize;
    void setSize(const Layout2d& size) override;

    sf::RenderTexture& getRenderTexture();
    // The size the texture has or will have; (0, 0) before the first positive size.
    Vector2u getTextureSize() const { return m_textureSize; }
    void clear(Color color = Color::Black);
    void draw(const sf::Drawable& drawable, const sf::RenderStates& states = sf::RenderStates::Default);
    void draw(const sf::Vertex* vertices, std::size_t count, sf::PrimitiveType type,
              const sf::RenderStates& states = sf::RenderStates::Default);
    void display();
    void setView(const sf::View& view);
    const sf::View& getView() const { return m_view; }
    sf::View getDefaultView() const;
    // Through the current view over the texture's size, as the render texture itself would map.
    Vector2f mapPixelToCoords(Vector2i pixel) const;

    // Shows the used part of the texture at the widget's size; public so that an owner can draw it.
    void draw(BackendRenderTarget& target, RenderStates states) const override;

private:
    void ensureTexture();
    // Applies the held clear and its display, if any.
    void applyClear();

    std::unique_ptr<sf::RenderTexture> m_texture;
    std::optional<Color> m_heldClear;
    bool m_heldDisplay = false;
    Vector2u m_textureSize;
    sf::View m_view;
    bool m_viewSet = false;
};
} // namespace gui
