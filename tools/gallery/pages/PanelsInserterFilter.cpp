// The inserter item filter chooser as build mode opens it, at ("70%, 90%") of the window and centred, with 8
// candidates on two rows; a second one after "More", scrolled to its item type picker, in the empty part of
// the first.
#include "ItemPages.hpp"
#include "ThemeColours.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Graphics/WindowOpening.hpp"

#include <stdexcept>
#include <vector>

namespace {

MyScrollablePanel::Ptr scrollArea(const SelectItmdInserter& chooser) {
    for (const auto& w : chooser.getWidgets())
        if (auto area = std::dynamic_pointer_cast<MyScrollablePanel>(w))
            return area;
    return nullptr;
}

std::vector<ItemTypeMetaData> candidates() {
    std::vector<ItemTypeMetaData> out;
    for (const char* id : {"IRON_PLATE", "GEAR", "SCREW", "COPPER_WIRE", "LOG", "STONE", "COAL", "PLANK"})
        out.emplace_back(DataLoader::getItemType(id));
    out[2].m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    return out;
}

void buildPanelsInserterFilter(gallery::PageContext& context) {
    gallery::loadCatalogue();
    LanguageManager::loadLanguage("english");
    GuiManager& manager = context.manager;

    const auto chooser = SelectItmdInserter::create(candidates());
    openWindow(chooser, chooser->onClose, {.size = gui::Layout2d("70%, 90%")});

    const auto second = SelectItmdInserter::create(candidates());
    second->setSize({550, 235});
    second->setPosition({720, 476});
    openWindow(second, second->onClose, {.centred = false, .seeOnly = false});
    const auto area = scrollArea(*second);
    const auto more = area->getWidgetsRef().at(second->getTiles().size());
    area->setVerticalScrollbarValue(static_cast<unsigned int>(more->getPosition().y));
    gallery::clickCentre(context, *more);
    const auto picker = std::dynamic_pointer_cast<ItemTypePicker>(area->getWidgetsRef().back());
    if (!picker)
        throw std::runtime_error("More added no item type picker");
    area->setVerticalScrollbarValue(static_cast<unsigned int>(picker->getPosition().y));
    // Captions after the windows: a see-only layer hides the layers under it.
    gallery::addCaption(context, "70 %, 90 %, centred: 8 candidates on two rows", {200, 6});
    gallery::addCaption(context, "after More, scrolled to its picker", {880, 448});

    // Beside the chooser; between its two rows of tiles (the scroll area's colour, which the tiles would cover
    // if the rows overlapped); just inside its top and left edges, above the scroll area.
    const sf::Color background(40, 44, 52);
    context.probes.push_back({96, 360, background});
    const sf::Color panel = gallery::backgroundOver(manager, "Panel", background);
    const sf::Color areaColour = gallery::backgroundOver(manager, "MyScrollablePanel", panel);
    const auto& tiles = chooser->getTiles();
    const gui::Vector2f first = tiles[0]->getAbsolutePosition();
    const float gapMiddle = (first.y + tiles[0]->getSize().y + tiles[6]->getAbsolutePosition().y) / 2;
    context.probes.push_back(
        {static_cast<int>(first.x + tiles[0]->getSize().x / 2), static_cast<int>(gapMiddle), areaColour});
    context.probes.push_back({400, 38, panel});
    context.probes.push_back({194, 60, panel});
}

} // namespace

QM_GALLERY_PAGE("panels-inserter-filter", buildPanelsInserterFilter);
