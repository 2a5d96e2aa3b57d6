/*
 * Shows a list of tile coordinates as green, bordered cells over a red rectangle. The constructor
 * derives the grid size and the offset once from the coordinates, and draw turns them into a cell
 * size from the widget's current size, so a resize needs no recalculation.
 */
#include "Graphics/TGUI/Widget/ShapeVisu.hpp"

#include "Utils/MyMaths.hpp"

#include <gui/BackendRenderTarget.hpp>

#include <algorithm>
#include <cstdlib>

ShapeVisu::ShapeVisu(const std::vector<sf::Vector2i>& relativeCoos, const char* typeName, bool initRenderer)
    : gui::Widget(typeName, initRenderer), m_relativeCoos(relativeCoos) {
    const sf::Vector2i bottomRight = MyMaths::getBottomRightCoo(m_relativeCoos);
    const sf::Vector2i topLeft = MyMaths::getTopLeftCoo(m_relativeCoos);
    // The added 1 also keeps draw from dividing by zero.
    m_tileSize = {static_cast<unsigned int>(std::abs(bottomRight.x) + 1),
                  static_cast<unsigned int>(std::abs(bottomRight.y) + 1)};
    // Shifts negative coordinates to start at zero: a leftmost x of -2 gives an offset of 2, while
    // a leftmost x of 0 or more gives 0.
    m_offset = {static_cast<unsigned int>(std::abs(std::min(0, topLeft.x))),
                static_cast<unsigned int>(std::abs(std::min(0, topLeft.y)))};
}

ShapeVisu::~ShapeVisu() = default;

ShapeVisu::Ptr ShapeVisu::create(const std::vector<sf::Vector2i>& relativeCoos) {
    return std::make_shared<ShapeVisu>(relativeCoos);
}

gui::Widget::Ptr ShapeVisu::clone() const {
    return std::make_shared<ShapeVisu>(m_relativeCoos);
}

bool ShapeVisu::isMouseOnWidget(gui::Vector2f pos) const {
    return gui::FloatRect(getPosition(), getSize()).contains(pos);
}

void ShapeVisu::draw(gui::BackendRenderTarget& target, gui::RenderStates states) const {
    const gui::Vector2f size = getSize();
    const float opacity = getEffectiveOpacity();
    // Keeps the cells from painting outside the widget. The layer must be removed at the end, or
    // it would also clip whatever is drawn afterwards.
    target.addClippingLayer(states, {{0, 0}, size});
    target.drawFilledRect(states, size, gui::Color(255, 0, 0).applyOpacity(opacity));
    const gui::Vector2f cell(size.x / static_cast<float>(m_tileSize.x), size.y / static_cast<float>(m_tileSize.y));
    for (const sf::Vector2i& coo : m_relativeCoos) {
        // Each cell starts from a fresh copy of the states; otherwise the translations would add
        // up.
        gui::RenderStates cellStates = states;
        // With an offset of 1 and cells 20 wide, x = -1 is drawn at 0 and x = 0 at 20.
        cellStates.transform.translate({(static_cast<float>(m_offset.x) + static_cast<float>(coo.x)) * cell.x,
                                        (static_cast<float>(m_offset.y) + static_cast<float>(coo.y)) * cell.y});
        target.drawFilledRect(cellStates, cell, gui::Color(0, 255, 0).applyOpacity(opacity));
        target.drawBorders(cellStates, gui::Borders(1), cell, gui::Color(0, 0, 0).applyOpacity(opacity));
    }
    target.removeClippingLayer();
}
