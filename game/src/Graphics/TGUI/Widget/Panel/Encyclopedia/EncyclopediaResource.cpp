// The page of one natural resource: its name, its picture and the buildings that collect it.
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

#include "EncyclopediaLayout.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Utils/Assert.hpp"

#include <gui/Label.hpp>

#include <optional>

// Requires a preset that has a GUI texture index for its resource. The widgets are chained from
// top to bottom, each bound to the bottom edge of the one before it.
void Encyclopedia::loadResource(std::shared_ptr<const PresetEntityType> pet) {
    m_panel->removeAllWidgets();
    GuiManager& manager = GuiManager::get();
    const auto labelBlack = manager.getTheme().getRenderer("LabelBlack");

    auto labelName = gui::Label::create(gui::String(tr(gui::String(pet->getName()).toStdString())));
    labelName->setRenderer(labelBlack);
    labelName->setOrigin(0.5f, 0.f);
    labelName->setPosition("50%", "2%");
    m_panel->add(labelName);

    // The index is optional because a preset need not have one. It is dereferenced just below,
    // hence the assertion.
    const std::optional<unsigned int> index = pet->getResourceIndexTextureGui();
    QM_ASSERT(index);
    auto pic = PictureTextWidget::create(encyclopedia::resourcePicture(*index));
    pic->setOrigin(0.5f, 0.f);
    // The height is bound to the picture's own width, which keeps it square at 35% of the panel's
    // width.
    pic->setSize("35%", gui::bindWidth(pic));
    pic->setPosition("50%", gui::bindBottom(labelName) + gui::Layout("2%"));
    m_panel->add(pic);

    auto labelExploitedBy = gui::Label::create(gui::String(tr("This resource can be exploited by") + ":"));
    labelExploitedBy->setRenderer(labelBlack);
    labelExploitedBy->setPosition("2%", gui::bindBottom(pic) + gui::Layout("2%"));
    m_panel->add(labelExploitedBy);

    constexpr unsigned int nbPicPerRow = 3;
    unsigned int i = 0;
    for (const PresetEntity pe : allPresetEntities) {
        const std::shared_ptr<const PresetEntityType> petCollector = DataLoader::getPresetEntityType(pe);
        const auto collector = petCollector->getResourceCollectorInfo();
        // Looks up the resource's preset entity among the collected resources only; what a
        // collector gets from ground tiles plays no part here.
        if (!collector || !collector->getCollectedResources().contains(pet->getPresetEntity()))
            continue;
        const std::shared_ptr<const ItemType> it = DataLoader::tryGetItemTypeFromPresetEntity(pe);
        // A collector is expected to have an item type, whereas the recipe page skips a building
        // that has none.
        QM_ASSERT(it);
        auto tile = PictureTextWidget::create(PictureText::fromItemTypeMetaData(ItemTypeMetaData(it)));
        // Each tile is a square one sixth of the panel wide: 100 pixels in a panel of 600.
        tile->setSize(gui::bindWidth(m_panel) / (2 * nbPicPerRow), gui::bindWidth(tile));
        // The column is i % 3 and the row i / 3, so the fifth tile, i = 4, goes to column 1 of row
        // 1. The tile's height serves as the step in both directions, which works because the
        // tiles are square.
        tile->setPosition(gui::Layout("2%") + (gui::bindHeight(tile) + gui::Layout("2%")) * (i % nbPicPerRow),
                          gui::bindBottom(labelExploitedBy) + gui::Layout("2%") +
                              (gui::bindHeight(tile) + gui::Layout("2%")) * (i / nbPicPerRow));
        tile->onClick.connect([this, petCollector] { loadRoute(getRouteFor(petCollector)); });
        m_panel->add(tile);
        // Reached only for a collector that was shown, so the grid has no holes.
        ++i;
    }
}
