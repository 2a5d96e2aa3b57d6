#include "LandScene.hpp"
#include "ThemeColours.hpp"

#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/WindowOpening.hpp"

#include <SFML/Graphics/View.hpp>

#include <memory>

namespace gallery {

LandScene& LandScene::forPage(PageContext& context) {
    static std::unique_ptr<LandScene> land;
    if (!land) {
        land = std::make_unique<LandScene>();
        land->SetUp();
        atEnd([] {
            land->TearDown();
            land.reset();
        });
    }
    // Of the land's own layers only the information window's stays, opened as the scene opens it, for the bubble of a
    // selection: the HUD keeps the texts of the language it was built in. The gallery took the previous page's
    // layers off; the selection they showed goes too.
    land->scene().deselectEntity();
    context.manager.clear();
    openWindow(land->scene().getInfoWindow().getLayer(),
               {.centred = false, .layerId = "groupInfoWindow", .modal = false, .blur = false, .seeOnly = false});
    // The player's setting says the page's language, which the settings panel shows.
    Settings::get().setLanguage(context.language, false);
    context.manager.applyScaleForDpi(context.dpi);
    context.manager.getGui().setSize({context.size.x, context.size.y});
    land->scene().resizedEventHandler(
        {static_cast<unsigned int>(context.size.x), static_cast<unsigned int>(context.size.y)});
    // The land view of the toolbox's pictures, at the page's proportions.
    land->scene().setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 960.f * context.size.x / context.size.y, 960.f)));
    LandScene& scene = *land;
    context.drawBeforeGui = [&scene](sf::RenderTarget& target) {
        if (!GuiManager::get().needBlurBackground())
            scene.scene().drawMapOnTarget(target, scene.scene().getViewMap());
    };
    return scene;
}

void probePanel(PageContext& context, const gui::Widget& window, gui::Vector2f fraction, gui::Vector2f offset) {
    const gui::Vector2f p = window.getAbsolutePosition();
    context.probes.push_back({static_cast<int>(p.x + fraction.x * window.getSize().x + offset.x),
                              static_cast<int>(p.y + fraction.y * window.getSize().y + offset.y),
                              backgroundOver(context.manager, "Panel", {40, 44, 52})});
}

void LandScene::settle() {
    for (int i = 0; i < 3; ++i)
        frame();
}

} // namespace gallery
