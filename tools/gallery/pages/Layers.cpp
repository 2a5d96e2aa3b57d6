// The layer stack: a hidden full-window layer, a modal window, a stay-on-top panel, toasts and the
// loading icon above everything.
#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"

#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <chrono>

namespace {

void buildLayers(gallery::PageContext& context) {
    GuiManager& manager = context.manager;

    auto red = gui::Panel::create({"100%", "100%"});
    red->getRenderer()->setBackgroundColor({255, 0, 0});
    red->getRenderer()->setBorders(0);
    manager.addLayer(red, true, false, false);

    auto modal = std::make_shared<CloseablePanel>();
    modal->setRenderer(manager.getTheme().getRenderer("Panel"));
    modal->setSize({500, 300});
    modal->setOrigin(0.5f, 0.5f);
    modal->setPosition({"50%", "50%"});
    auto title = gui::Label::create("Modal window (see-only, blurring)");
    title->setRenderer(manager.getTheme().getRenderer("LabelOutline"));
    title->setPosition({20, 20});
    modal->add(title);
    manager.addLayer(modal, true, false, true);

    auto tutorial = gui::Panel::create({380, 110});
    tutorial->setRenderer(manager.getTheme().getRenderer("PanelTuto"));
    tutorial->setOrigin(1.f, 1.f);
    tutorial->setPosition({"100% - 30", "100% - 30"});
    auto hint = gui::Label::create("Tutorial panel (stays on top)");
    hint->setRenderer(manager.getTheme().getRenderer("LabelOutline"));
    hint->setPosition({16, 16});
    tutorial->add(hint);
    manager.addLayer(tutorial, false, true, false, "", true);

    manager.broadcastAnnounce("Map saved on server");
    manager.broadcastError("Not enough money");
    manager.setVisibleLoadingIcon(true);
    // Slide the toasts in, then bring the icon to the middle of its cycle.
    for (int i = 0; i < 5; ++i)
        manager.getGui().updateTime(std::chrono::milliseconds(100));
    const sf::Time frame = manager.getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING)->getTimeEachSheet();
    manager.updateRPS(sf::Time::Zero, frame * 21.f);

    // Only the hidden red layer could colour this corner.
    context.probes.push_back({100, static_cast<int>(context.size.y) - 70, sf::Color(40, 44, 52, 255)});
    context.probes.push_back({static_cast<int>(context.size.x) - 100, 100, sf::Color(40, 44, 52, 255)});
}

} // namespace

QM_GALLERY_PAGE("layers", buildLayers);
