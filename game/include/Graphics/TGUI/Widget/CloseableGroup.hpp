#pragma once

// Base of the borderless windows: Escape emits "onClose"; the owner takes the window off the stack.

#include <gui/Group.hpp>

class CloseableGroup : public gui::Group {
public:
    using Ptr = std::shared_ptr<CloseableGroup>;

    CloseableGroup(const char* typeName = "CloseableGroup", bool initRenderer = true);
    ~CloseableGroup() override;
    static Ptr create(const gui::Layout2d& size);

    // Escape emits onClose first, unless the focused child uses it (an open drop-down list); every key then goes to
    // the focused child.
    void keyPressed(const gui::Event::KeyEvent& event) override;
    gui::Signal& getSignal(gui::String signalName) override;

    gui::Signal onClose{"onClose"};
};
