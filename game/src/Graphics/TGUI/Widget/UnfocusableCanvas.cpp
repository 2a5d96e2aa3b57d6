/*
 * Provides a canvas that fills its parent yet is never under the mouse, so clicks reach the
 * widgets beneath. A clone is a fresh canvas without the drawn content.
 */
#include "Graphics/TGUI/Widget/UnfocusableCanvas.hpp"

UnfocusableCanvas::UnfocusableCanvas(const char* typeName, bool initRenderer)
    : gui::CanvasSFML(typeName, initRenderer) {}

UnfocusableCanvas::~UnfocusableCanvas() = default;

UnfocusableCanvas::Ptr UnfocusableCanvas::create() {
    auto canvas = std::make_shared<UnfocusableCanvas>();
    canvas->setSize({"100%", "100%"});
    return canvas;
}

gui::Widget::Ptr UnfocusableCanvas::clone() const {
    return create();
}

bool UnfocusableCanvas::isMouseOnWidget(gui::Vector2f) const {
    return false;
}
