#pragma once

// An entity kind's footprint: green tiles with black borders on a red ground.

#include <gui/Widget.hpp>

#include <SFML/System/Vector2.hpp>

#include <memory>
#include <vector>

class ShapeVisu : public gui::Widget {
public:
    using Ptr = std::shared_ptr<ShapeVisu>;

    ShapeVisu(const std::vector<sf::Vector2i>& relativeCoos, const char* typeName = "ShapeVisu",
              bool initRenderer = true);
    ~ShapeVisu() override;
    static Ptr create(const std::vector<sf::Vector2i>& relativeCoos);
    gui::Widget::Ptr clone() const override;

    // The grid, counted from 0 to the largest coordinate on each axis, and the shift of negative tiles.
    sf::Vector2u getTileSize() const { return m_tileSize; }
    sf::Vector2u getOffset() const { return m_offset; }

    bool isMouseOnWidget(gui::Vector2f pos) const override;
    // Clipped to the widget: cells of negative tiles that fall outside are cut.
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override;

private:
    std::vector<sf::Vector2i> m_relativeCoos;
    sf::Vector2u m_tileSize;
    sf::Vector2u m_offset;
};
