// The window base at scale 1 and at scale 1.5 (close buttons of 42 and 63 pixels).
#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>

namespace {

// Size and label offset are fixed numbers, so the close button is what differs between two windows
// built at different scales.
CloseablePanel::Ptr window(GuiManager& manager, const gui::String& title, gui::Vector2f position) {
    auto panel = std::make_shared<CloseablePanel>();
    panel->setRenderer(manager.getTheme().getRenderer("Panel"));
    panel->setSize({500, 300});
    panel->setPosition(position);
    auto label = gui::Label::create(title);
    label->setRenderer(manager.getTheme().getRenderer("LabelOutline"));
    label->setPosition({20, 20});
    panel->add(label);
    return panel;
}

void buildWindows(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    auto group = gui::Group::create();
    // Built at the scale in force on entry, so this call must stay ahead of the scale change. It
    // spans x 60 to 560, clear of the second window at 700.
    group->add(window(manager, "Scale 1: close button 42 px", {60, 160}));
    manager.applyScaleForDpi(273);
    group->add(window(manager, "Scale 1.5: close button 63 px", {700, 160}));
    // Restores the page's own DPI once the second window exists, so 1.5 doesn't stay in force on
    // the manager.
    manager.applyScaleForDpi(context.dpi);
    manager.addLayer(group, true, false, true);
}

} // namespace

QM_GALLERY_PAGE("windows", buildWindows);
