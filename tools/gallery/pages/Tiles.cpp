// Picture-and-text tiles of every factory as tile widgets at 60, 80 and 120 pixels.
#include "../Gallery.hpp"
#include "ItemCatalogue.hpp"

#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemStack.hpp"

#include <gui/Group.hpp>

#include <vector>

namespace {

// Looks the id up in DataLoader, so the catalogue has to be loaded before the first call.
ItemTypeMetaData itmd(const char* id) {
    return ItemTypeMetaData(DataLoader::getItemType(id));
}

// Returns 18 tiles whose order decides their place in every row of the page. The table of rows in
// buildTiles is laid out for this number.
std::vector<PictureText> tiles() {
    // Five metadata fields are set on one item type, so their overlays have to share a single
    // tile.
    ItemTypeMetaData everyOverlay = itmd("IRON_PLATE");
    everyOverlay.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::CHEST};
    everyOverlay.m_metaData.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD};
    everyOverlay.m_metaData.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::RED};
    everyOverlay.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    everyOverlay.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    ItemTypeMetaData silver = itmd("GEAR");
    silver.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::SILVER};
    // A resource kind has no item: the tile shows no overlay for it.
    ItemTypeMetaData resourceTarget = itmd("COPPER_WIRE");
    resourceTarget.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::IRON};

    // Takes the normal name tile of an item and replaces the text alone, to show how a tile copes
    // with a name too long for it. The lookup is dereferenced directly, so the tile must have a
    // layer with the id "name".
    PictureText longName = PictureText::fromItemTypeName(DataLoader::getItemType("SCREW"));
    longName.setText(*longName.getLayerIndexById("name"), "An unusually long item name");

    // Counts of 1 and 250 are shown with the flag off and on. The groups of two, three and four
    // items show how a tile divides its space. The amounts 5000000000 and 4294967296 do not fit in
    // 32 bits: the second is the first value past that range.
    return {
        PictureText::fromItemStack(ItemStack(DataLoader::getItemType("IRON_PLATE"), 1), false),
        PictureText::fromItemStack(ItemStack(DataLoader::getItemType("IRON_PLATE"), 250), false),
        PictureText::fromItemStack(ItemStack(DataLoader::getItemType("GEAR"), 1), true),
        PictureText::fromItemStack(ItemStack(DataLoader::getItemType("GEAR"), 250), true),
        PictureText::fromItemTypeMetaData(everyOverlay),
        PictureText::fromItemTypeMetaDataWithName(silver),
        PictureText::fromItemTypeName(DataLoader::getItemType("COPPER_WIRE")),
        PictureText::fromItmds({itmd("IRON_PLATE"), itmd("GEAR")}),
        PictureText::fromItmds({itmd("IRON_PLATE"), itmd("GEAR"), itmd("SCREW")}),
        PictureText::fromItmds({itmd("IRON_PLATE"), itmd("GEAR"), itmd("SCREW"), itmd("COPPER_WIRE")}),
        PictureText::fromMoney(5000000000u),
        PictureText::fromMoneyRounded(1234.5678, 2),
        PictureText::fromRecipe(DataLoader::getRecipe(RecipeEnum::GEAR)),
        PictureText::fromRecipe(DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON)),
        PictureText::fromRecipe(DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST)),
        PictureText::fromOffer(ItemStack(DataLoader::getItemType("GEAR"), 12), 4294967296u),
        longName,
        PictureText::fromItemTypeMetaData(resourceTarget),
    };
}

// Loads the catalogue before tiles() reads from it, then lays the same list out once per size. The
// page registers no probes.
void buildTiles(gallery::PageContext& context) {
    gallery::loadCatalogue();
    auto group = gui::Group::create();
    context.manager.addLayer(group, true, false, false);
    const std::vector<PictureText> all = tiles();

    struct Row {
        float side;
        float top;
        std::size_t perRow;
    };
    // At 60 pixels the 18 tiles fill one line, ending at x = 1260; at 80 and 120 they take two
    // lines of 9. A nineteenth tile would wrap the first row to y = 110 to 170, over the row that
    // starts at 140.
    const Row rows[] = {{60, 40, 18}, {80, 140, 9}, {120, 335, 9}};
    const char* captions[] = {"60 pixels", "80 pixels", "120 pixels"};
    // The 3 is the length of both rows and captions, which are matched by index: a new size needs
    // an entry in each and a higher bound.
    for (std::size_t r = 0; r < 3; ++r) {
        const Row& row = rows[r];
        gallery::addCaption(context, captions[r], {10, row.top - 28});
        for (std::size_t i = 0; i < all.size(); ++i) {
            auto widget = PictureTextWidget::create(all[i]);
            widget->setSize({row.side, row.side});
            const float step = row.side + 10;
            widget->setPosition(
                {10 + static_cast<float>(i % row.perRow) * step, row.top + static_cast<float>(i / row.perRow) * step});
            group->add(widget);
        }
    }
}

QM_GALLERY_PAGE("tiles", buildTiles);

} // namespace
