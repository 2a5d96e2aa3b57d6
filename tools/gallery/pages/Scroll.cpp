// A drag-scrolled panel of 30 rows of buttons and labels after a drag of 120 pixels upwards.
#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"

#include <gui/Label.hpp>

#include <string>

namespace {

// Builds 30 rows at a pitch of 50, about 1500 pixels of content in a panel 500 high, so a drag of
// 120 stays well within the scroll range. The drag is played through synthetic mouse events.
void buildScroll(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    auto panel = MyScrollablePanel::create({420, 500});
    panel->setPosition({60, 80});
    manager.addLayer(panel, true, false, false);
    for (int i = 0; i < 30; ++i) {
        const float y = static_cast<float>(i) * 50;
        auto button = ComboButton::create("Button " + std::to_string(i + 1));
        button->setSize({160, 40});
        button->setPosition({10, y + 5});
        panel->add(button);
        auto label = gui::Label::create("Row " + std::to_string(i + 1) + ": drag me");
        label->setRenderer(manager.getTheme().getRenderer("Label"));
        label->setPosition({190, y + 14});
        panel->add(label);
    }
    gallery::addCaption(context, "after a drag of 120 pixels upwards on a label", {60, 30});

    // Pressed on the label of the fourth row, moved up in steps, released.
    const int x = 60 + 5 + 220, y0 = 80 + 5 + 3 * 50 + 20;
    // The press lands at (285, 255), right of the buttons, which end 170 pixels into the panel.
    gallery::send(context, gallery::mouseButton(true, x, y0));
    // Twelve moves of 10 pixels take the pointer from 245 to 135, still inside the panel; the
    // release then comes at the last move's position.
    for (int dy = 10; dy <= 120; dy += 10)
        gallery::send(context, gallery::mouseMove(x, y0 - dy));
    gallery::send(context, gallery::mouseButton(false, x, y0 - 120));
    // The text is composed here once, so it has to follow the release to show the final value.
    gallery::addCaption(context, "scroll value: " + std::to_string(panel->getVerticalScrollbarValue()), {520, 80});
}

QM_GALLERY_PAGE("scroll", buildScroll);

} // namespace
