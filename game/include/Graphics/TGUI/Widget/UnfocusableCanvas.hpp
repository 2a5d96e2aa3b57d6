#pragma once

// A drawing canvas over its whole parent that never takes the mouse.

#include <gui/CanvasSFML.hpp>

#include <memory>

class UnfocusableCanvas : public gui::CanvasSFML {
public:
    using Ptr = std::shared_ptr<UnfocusableCanvas>;

    UnfocusableCanvas(const char* typeName = "UnfocusableCanvas", bool initRenderer = true);
    ~UnfocusableCanvas() override;
    // Sized ("100%", "100%") of its parent.
    static Ptr create();
    gui::Widget::Ptr clone() const override;

    bool isMouseOnWidget(gui::Vector2f pos) const override;
};
