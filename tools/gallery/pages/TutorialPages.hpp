#pragma once

// Shared by the tutorial's gallery pages: stand-ins of the windows the tutorial looks for by name, the tutorial
// moved to a position with its help pages closed, and probes of the panel and of a GUI picture.

#include "../Gallery.hpp"
#include "HelpPages.hpp"
#include "ItemCatalogue.hpp"
#include "ThemeColours.hpp"

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/Inventory.hpp"
#include "Tutorial/Tutorial.hpp"

#include <gui/Group.hpp>
#include <gui/Panel.hpp>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace gallery::tutorial {

inline const std::vector<TutorialAction> awaited = {
    TutorialAction::DrillPlaced,    TutorialAction::ChestPlaced,
    TutorialAction::InserterPlaced, TutorialAction::ItemsMovedToCloudStorage,
    TutorialAction::ItemsSold,      TutorialAction::ItemsBought,
    TutorialAction::ChatMessageSent};

// The HUD's three buttons at the top right and build mode's grid of buildable items at the bottom right.
struct StandIns {
    explicit StandIns(PageContext& context) {
        loadCatalogue();
        hud = gui::Group::create({"100%", "100%"});
        float x = 760;
        for (const char* name : {"btnBuildMode", "btnMarket", "btnChat"}) {
            auto button = ComboButton::create(name);
            button->setSize({150, 50});
            button->setPosition({x, 40});
            hud->add(button, name);
            x += 170;
        }
        openWindow(hud,
                   {.centred = false, .layerId = "groupSceneBase", .modal = false, .blur = false, .seeOnly = false});

        buildMode = gui::Group::create({"100%", "100%"});
        grid = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::UNIQUE, {420, 220});
        Inventory items;
        for (const char* id : {"MINERAL_DRILL", "CHEST", "INSERTER", "BELT", "CHEST", "IRON_PLATE", "TERRAIN_DRILL"})
            items.addItem(ItemStack(DataLoader::getItemType(id), 1));
        grid->resynchro(grid->easyConvertWithConstraint(items, false));
        grid->setPosition({780, 420});
        buildMode->add(grid, "itemContainer");
        openWindow(buildMode,
                   {.centred = false, .layerId = "groupBuildMode", .modal = false, .blur = false, .seeOnly = false});
        (void)context;
    }

    gui::Group::Ptr hud;
    gui::Group::Ptr buildMode;
    InventoryList::Ptr grid;
};

// Restarted, the first `done` reports made, every help page closed.
inline Tutorial::ClickThroughPanel::Ptr reach(PageContext& context, std::size_t done) {
    LanguageManager::loadLanguage("english");
    Tutorial& t = Tutorial::get();
    t.resetForTests();
    t.restart();
    for (std::size_t i = 0; i < done; ++i)
        t.receiveAction(awaited[i]);
    for (const gui::Widget::Ptr& w : context.manager.getGui().getWidgets())
        if (auto page = std::dynamic_pointer_cast<HelpPanel>(w))
            page->onClose.emit(page.get());
    return t.getPanel();
}

inline sf::Color borderColour(GuiManager& manager) {
    const gui::Color c = manager.getTheme().getRenderer("PanelTuto")->getProperty("BorderColor").getColor();
    return {c.getRed(), c.getGreen(), c.getBlue()};
}

// A flat area of the panel: right of its stop button. A rounded panel lays its background over its border colour.
inline void probePanelTuto(PageContext& context, const gui::Container& panel) {
    const auto stop = panel.get("closeBtn");
    const gui::Vector2f pos = panel.getAbsolutePosition();
    const gui::Vector2f stopPos = stop->getAbsolutePosition();
    context.probes.push_back({static_cast<int>(pos.x + panel.getSize().x * 0.9f),
                              static_cast<int>(stopPos.y + stop->getSize().y / 2),
                              backgroundOver(context.manager, "PanelTuto", borderColour(context.manager)), 3});
}

// The picture file's middle pixel at the middle of the widget that shows it whole, within the spread of the
// 9 x 9 pixels around it (the picture is drawn scaled).
inline void probePicture(PageContext& context, const gui::Widget& widget, const std::string& file) {
    sf::Image image;
    if (!image.loadFromFile(file))
        return;
    const int cx = static_cast<int>(image.getSize().x / 2);
    const int cy = static_cast<int>(image.getSize().y / 2);
    const sf::Color c = image.getPixel(static_cast<unsigned>(cx), static_cast<unsigned>(cy));
    if (c.a != 255)
        return;
    int spread = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const sf::Color o = image.getPixel(static_cast<unsigned>(cx + dx), static_cast<unsigned>(cy + dy));
            spread = std::max({spread, std::abs(o.r - c.r), std::abs(o.g - c.g), std::abs(o.b - c.b)});
        }
    const gui::Vector2f pos = widget.getAbsolutePosition();
    context.probes.push_back({static_cast<int>(pos.x + widget.getSize().x / 2),
                              static_cast<int>(pos.y + widget.getSize().y / 2), c, spread + 3});
}

} // namespace gallery::tutorial
