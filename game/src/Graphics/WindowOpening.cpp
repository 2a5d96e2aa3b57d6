/*
 * Adds a window to the GUI as a layer placed and sized by its options, and can first wire a close
 * signal that removes it again.
 */
#include "Graphics/WindowOpening.hpp"

#include "Graphics/GuiManager.hpp"

#include <memory>

void openWindow(const gui::Widget::Ptr& window, gui::Signal& onClose, const WindowOptions& options) {
    // The callbacks are copied, so the options need not outlive this call, and the weak pointer
    // keeps the signal from owning the window. mayClose can refuse before anything has run;
    // afterClose runs once the layer is gone.
    if (options.connectClose)
        onClose.connect([weak = std::weak_ptr<gui::Widget>(window), before = options.beforeClose,
                         after = options.afterClose, mayClose = options.mayClose] {
            if (mayClose && !mayClose())
                return;
            if (before)
                before();
            if (const gui::Widget::Ptr w = weak.lock())
                GuiManager::get().removeLayer(w);
            if (after)
                after();
        });
    openWindow(window, options);
}

void openWindow(const gui::Widget::Ptr& window, const WindowOptions& options) {
    if (options.centred) {
        window->setOrigin(0.5f, 0.5f);
        window->setPosition({"50%", "50%"});
    }
    if (options.size)
        window->setSize(*options.size);
    GuiManager::get().addLayer(window, options.seeOnly, !options.modal, options.blur, options.layerId,
                               options.keptOnTop);
}
