#pragma once

// The one way a window goes on the GUI layer stack. The opener places and sizes the window, connects its close
// signal to taking its layer off (holding the window weakly, so the stack alone keeps it) and adds the layer;
// the window itself never touches the stack. A window that needs more than WindowOptions expresses extends
// WindowOptions.
//
//     auto page = BuildModeExpl::create();
//     openWindow(page, page->onClose, {.size = gui::Layout2d{"85%", "85%"}});
//
// The defaults are those of a side window or dialog: centred, see-only, modal, blurring the land, below the
// layers kept on top. A dialog with choices passes its choice signal as the close signal.

#include <gui/Layout.hpp>
#include <gui/Signal.hpp>
#include <gui/String.hpp>
#include <gui/Widget.hpp>

#include <functional>
#include <optional>

struct WindowOptions {
    // Left as the window has it when absent.
    std::optional<gui::Layout2d> size{};
    // Origin and position at the middle of the window.
    bool centred = true;
    // The layer's widget name, for GuiManager::getWidget.
    gui::String layerId{};
    // No input reaches the scene while the layer is on top.
    bool modal = true;
    // The scene draws its land blurred behind the layer.
    bool blur = true;
    // The layers below are hidden.
    bool seeOnly = true;
    // Stays above the layers added later.
    bool keptOnTop = false;
    // Run on the close signal, before and after the layer goes.
    std::function<void()> beforeClose{};
    std::function<void()> afterClose{};
    // False for a window that is kept and shown again: it connects its close signal once, itself.
    bool connectClose = true;
    // Asked on the close signal: false keeps the window open (a window busy with an action).
    std::function<bool()> mayClose{};
};

void openWindow(const gui::Widget::Ptr& window, gui::Signal& onClose, const WindowOptions& options);
// A layer without a close signal (a scene's HUD, the sign-in form, the loading screen): its owner removes it.
void openWindow(const gui::Widget::Ptr& window, const WindowOptions& options);
