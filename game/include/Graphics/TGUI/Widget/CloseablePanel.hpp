#pragma once

// Base of the game's windows: a panel with a close button in its top-right corner. The button and
// Escape (while the panel has the focus) emit "onClose"; the owner takes the window off the stack.

#include "Graphics/TGUI/Widget/ComboButton.hpp"

#include <gui/Layout.hpp>
#include <gui/Panel.hpp>

#include <cstdint>

class CloseablePanel : public gui::Panel {
public:
    using Ptr = std::shared_ptr<CloseablePanel>;

    CloseablePanel(const char* typeName = "CloseablePanel", bool initRenderer = true);
    ~CloseablePanel() override;

    // Escape emits onClose first, unless the focused child uses it (an open drop-down list); every key then goes to
    // the focused child.
    void keyPressed(const gui::Event::KeyEvent& event) override;
    gui::Signal& getSignal(gui::String signalName) override;

    gui::Signal onClose{"onClose"};

protected:
    ComboButton::Ptr m_btnClose;
    // Between the panel's edge and the close button; derived windows place their content with it.
    gui::Layout m_margin{"2%"};

private:
    std::uint64_t m_idCloseHandler = 0;
};
