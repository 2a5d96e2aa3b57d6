// The item type page and the item stack page. Both follow one plan built from the item type: title,
// picture, fuel energy, collectors, the recipes that make and use the item, then one block per
// record of the building it places, the vehicle lines and the skin and dye lines. Only the picture
// and the way quality-dependent figures show differ: a group per quality on the type page, one line
// at the stack's own quality on the stack page.
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

#include "EncyclopediaLayout.hpp"
#include "EncyclopediaStats.hpp"
#include "EncyclopediaUsage.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/GeometryInfo.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/ShapeVisu.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Map/TileType.hpp"
#include "Utils/Assert.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/TextId.h"
#include "Utils/UPS.hpp"

#include <gui/Label.hpp>
#include <gui/Picture.hpp>
#include <gui/Text.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using encyclopedia::btnPerRow;

// How the page shows a quality-dependent figure.
struct StatPresenter {
    // The type page: every quality in a group. The stack page: one line at quality.
    bool perQuality = true;
    std::optional<QualityEnum> quality;
};

gui::Text plainText(const std::string& string) {
    gui::Text text;
    text.setString(gui::String(string));
    return text;
}

// Builds one item page on the emptied page area, from top to bottom.
class ItemPage {
public:
    ItemPage(Encyclopedia& ency, MyScrollablePanel& panel, std::shared_ptr<const ItemType> it, StatPresenter presenter)
        : m_ency(ency), m_panel(panel), m_it(std::move(it)), m_presenter(presenter) {}

    // The item's translated name at the top, centred.
    void addTitle() {
        auto labelItem = label(tr(m_it->getTypeEnum()));
        labelItem->setOrigin(0.5f, 0.f);
        labelItem->setPosition("50%", "2%");
        m_panel.add(labelItem, "");
        m_lastWidget = labelItem;
    }

    // A square 35 % of the page's width, centred under the title; not clickable.
    void addPicture(const ItemStack& is) {
        auto pic = PictureTextWidget::create(PictureText::fromItemStack(is, false));
        pic->setOrigin(0.5f, 0.f);
        pic->setSize("35%", gui::bindWidth(pic));
        pic->setPosition("50%", gui::bindBottom(m_lastWidget) + gui::Layout("2%"));
        m_panel.add(pic, "");
        m_lastWidget = pic;
    }

    void addMaxStack() {
        stacked(label(tr(QM_TEXT_ID("Number per stack")) + ": " + encyclopedia::numberText(m_it->getMaxStack())));
    }

    // Everything below the picture (and the stack page's maximum stack).
    void addBody() {
        if (m_it->isFuel())
            stacked(label(tr(QM_TEXT_ID("Energy")) + ": " + encyclopedia::numberText(*m_it->getEnergy())));
        addCollectors();
        addRecipeUsage();

        if (const auto pet = DataLoader::tryGetPresetEntityTypeFromItemType(m_it))
            addBuildingBlocks(*pet);
        if (const auto vt = DataLoader::tryGetVehicleTypeFromItemType(m_it)) {
            stat(QM_TEXT_ID("Slot number"),
                 [vt](std::optional<QualityEnum> q) { return encyclopedia::numberText(vt->getNbSlotMax(q)); });
            stat(QM_TEXT_ID("Time per pixel"),
                 [vt](std::optional<QualityEnum> q) { return timeToStringAll(vt->getTimePerPxl(q)); });
        }
        if (DataLoader::tryGetSkinEnumFromItemType(m_it))
            stacked(label(tr(QM_TEXT_ID("This item can be used as skin"))));
        if (DataLoader::tryGetDyeEnumFromItemType(m_it))
            stacked(label(tr(QM_TEXT_ID("This item can be used as dye"))));
    }

private:
    static gui::Label::Ptr label(const std::string& text) { return encyclopedia::blackLabel(text); }

    // 2 % from the left, 2 % below the running anchor, which it becomes.
    void stacked(const gui::Widget::Ptr& widget) {
        widget->setPosition("2%", gui::bindBottom(m_lastWidget) + gui::Layout("2%"));
        m_panel.add(widget, "");
        m_lastWidget = widget;
    }

    // A section title that only shows once something is listed under it; hidden, it keeps its place.
    gui::Widget::Ptr sectionTitle(const char* textId) {
        auto title = label(tr(textId) + ":");
        title->setVisible(false);
        stacked(title);
        return title;
    }

    template <typename Thing> void openOnClick(PictureTextWidget& tile, Thing thing) {
        tile.onClick.connect([ency = &m_ency, thing] { ency->loadRoute(Encyclopedia::getRouteFor(thing)); });
    }

    // Tile i of a grid of four a row with 2 % gaps, the first row 5 % below anchor, from the left
    // edge; it opens the page of thing.
    template <typename Thing>
    gui::Widget::Ptr addToGrid(const PictureText& picture, const gui::Widget::Ptr& anchor, unsigned int i,
                               Thing thing) {
        auto tile = PictureTextWidget::create(picture);
        tile->setSize((gui::Layout("100%") - gui::Layout("2%") * (btnPerRow + 1)) / btnPerRow, gui::bindWidth(tile));
        tile->setPosition((gui::bindWidth(tile) + gui::Layout("2%")) * (i % btnPerRow),
                          gui::bindBottom(anchor) + gui::Layout("5%") +
                              (gui::bindWidth(tile) + gui::Layout("2%")) * (i / btnPerRow));
        openOnClick(*tile, std::move(thing));
        m_panel.add(tile, "");
        return tile;
    }

    // The buildings that collect the item from resources or ground tiles, whatever metadata it comes with.
    void addCollectors() {
        const gui::Widget::Ptr title = sectionTitle(QM_TEXT_ID("This item is produced by"));
        unsigned int i = 0;
        gui::Widget::Ptr lastTile;
        for (const PresetEntity pe : allPresetEntities) {
            const auto info = DataLoader::getPresetEntityType(pe)->getResourceCollectorInfo();
            if (!info || !encyclopedia::collectsItem(*info, m_it))
                continue;
            const std::shared_ptr<const ItemType> collector = DataLoader::tryGetItemTypeFromPresetEntity(pe);
            if (!collector)
                continue;
            lastTile = addToGrid(PictureText::fromItemTypeName(collector), title, i++, collector);
        }
        if (lastTile) {
            title->setVisible(true);
            m_lastWidget = lastTile;
        }
    }

    // One grid of the recipes of one kind that predicate accepts, under the running anchor; the
    // anchor moves to its last tile when there is one.
    template <typename Keys, typename Lookup, typename Predicate>
    void putIf(const Keys& recipes, Lookup getRecipe, Predicate predicate) {
        unsigned int i = 0;
        gui::Widget::Ptr last;
        for (const auto re : recipes) {
            const auto recipe = getRecipe(re);
            if (!predicate(*recipe))
                continue;
            last = addToGrid(PictureText::fromRecipe(recipe), m_lastWidget, i++, recipe);
        }
        if (last)
            m_lastWidget = last;
    }

    void addRecipeUsage() {
        const auto listedUnder = [](const gui::Widget::Ptr& title, bool listed) {
            if (listed)
                title->setVisible(true);
            return listed;
        };
        const gui::Widget::Ptr labelProduced = sectionTitle(QM_TEXT_ID("This item is produced in"));
        const auto produces = [&](const auto& recipe) {
            return listedUnder(labelProduced, encyclopedia::holdsPlain(recipe.getOutputs(), m_it));
        };
        putIf(allRecipes, &DataLoader::getRecipe, produces);
        putIf(allFurnaceRecipes, &DataLoader::getFurnaceRecipe, produces);

        const gui::Widget::Ptr labelUsed = sectionTitle(QM_TEXT_ID("This item is used for"));
        const auto uses = [&](const auto& recipe) {
            return listedUnder(labelUsed, encyclopedia::holdsPlain(recipe.getInputs(), m_it));
        };
        putIf(allRecipes, &DataLoader::getRecipe, uses);
        putIf(allFurnaceRecipes, &DataLoader::getFurnaceRecipe, uses);
        putIf(allQualityRecipes, &DataLoader::getQualityRecipe,
              [&](const QualityRecipe& recipe) { return listedUnder(labelUsed, recipe.getItToImprove() == m_it); });
    }

    // A figure of the building or vehicle, as the presenter shows it. textId reaches tr here.
    template <typename Getter> void stat(const char* textId, Getter getter) {
        if (m_presenter.perQuality)
            stacked(encyclopedia::getGroupQualityStats(textId, std::move(getter)));
        else
            stacked(label(tr(textId) + ": " + encyclopedia::statText(getter(m_presenter.quality))));
    }

    void addBuildingBlocks(const PresetEntityType& pet) {
        using Q = std::optional<QualityEnum>;
        if (const auto info = pet.getBalancerInfo())
            stat(QM_TEXT_ID("Time per item"),
                 [info](Q q) { return encyclopedia::stepsText(info->getCDFrameNewItem(q)); });
        if (const auto info = pet.getWarehouseInfo())
            stat(QM_TEXT_ID("Number storage slot added"),
                 [info](Q q) { return encyclopedia::numberText(info->getNbSlotAdded(q)); });
        if (const auto info = pet.getFurnaceInfo()) {
            stat(QM_TEXT_ID("Speed factor"), [info](Q q) { return info->getFactorSpeed(q); });
            addRecipeGrid(info->getAvailableRecipes());
        }
        if (const auto info = pet.getInserterInfo()) {
            stat(QM_TEXT_ID("Time per item"), [info](Q q) { return encyclopedia::stepsText(info->getCDFrame(q)); });
            stat(QM_TEXT_ID("Max distance"), [info](Q q) { return info->getMaxTileDistance(q); });
        }
        if (const auto info = pet.getItemContainerInfo())
            stat(QM_TEXT_ID("Number slot"), [info](Q q) { return info->getNbSlot(q); });
        if (const auto info = pet.getQualityImproverInfo()) {
            const float chanceFactor = m_presenter.perQuality ? 1.f : info->getFactorChance(m_presenter.quality);
            stacked(encyclopedia::getGroupQualityImproverProbs(chanceFactor));
            stat(QM_TEXT_ID("Speed factor"), [info](Q q) { return info->getFactorSpeed(q); });
            stat(QM_TEXT_ID("Chance factor"), [info](Q q) { return info->getFactorChance(q); });
            addRecipeGrid(info->getAvailableRecipes());
        }
        if (const auto info = pet.getRecipeProcessingInfo()) {
            stat(QM_TEXT_ID("Speed factor"), [info](Q q) { return info->getFactorSpeed(q); });
            addRecipeGrid(info->getAvailableRecipes());
        }
        if (const auto info = pet.getResourceCollectorInfo())
            addCollection(info);
        if (const auto info = pet.getTileableInfo()) {
            const auto labelShape = label(tr(QM_TEXT_ID("Shape")) + ": ");
            stacked(labelShape);
            const std::vector<sf::Vector2i>& tiles = info->getRefTileSheet().getRelativesTiles();
            const sf::Vector2u extent = MyMaths::getTileSizeAbs(tiles);
            addShapeBeside(labelShape, tiles, extent);
        }
    }

    // The machine's recipes, four a row with 5 % gaps, under "Available recipes".
    template <typename R> void addRecipeGrid(const std::vector<std::shared_ptr<const R>>& recipes) {
        const auto anchor = label(tr(QM_TEXT_ID("Available recipes")) + ": ");
        stacked(anchor);
        for (unsigned int j = 0; j < recipes.size(); ++j) {
            auto tile = PictureTextWidget::create(PictureText::fromRecipe(recipes[j]));
            encyclopedia::placeUnder(*tile, anchor, j);
            openOnClick(*tile, recipes[j]);
            m_panel.add(tile, "");
            m_lastWidget = tile;
        }
    }

    // A footprint or a collection area beside label, aligned on its top, 5 % of the width per tile.
    void addShapeBeside(const gui::Widget::Ptr& besideOf, const std::vector<sf::Vector2i>& tiles, sf::Vector2u extent) {
        auto shape = ShapeVisu::create(tiles);
        const float ratioSize = static_cast<float>(extent.y) / static_cast<float>(extent.x);
        shape->setSize(gui::Layout("5%") * static_cast<float>(extent.x), gui::bindWidth(shape) * ratioSize);
        shape->setPosition(gui::bindRight(besideOf), gui::bindTop(besideOf));
        m_panel.add(shape, "");
        m_lastWidget = shape;
    }

    // The entries of an unordered map in the order of the catalogue's list of its keys, so that a
    // page is the same on every build.
    template <typename List, typename Map, typename Visit>
    static void inListOrder(const List& keys, const Map& map, Visit visit) {
        for (const auto& key : keys)
            if (const auto found = map.find(key); found != map.end())
                visit(key, found->second);
    }

    // The first tile of a collection row: its cell of the item sheet, its translated name at the bottom.
    static PictureText sourcePicture(unsigned int index, const std::string& nameId) {
        PictureText picture = encyclopedia::resourcePicture(index);
        picture.addText(picture.getNbLayer(), "name", plainText(tr(nameId)), PictureText::POS_DOWN, std::nullopt);
        return picture;
    }

    void addCollection(const std::shared_ptr<const ResourceCollectorInfo>& info) {
        using Q = std::optional<QualityEnum>;
        stat(QM_TEXT_ID("Speed factor"), [info](Q q) { return info->getSpeedFactor(q); });

        if (!info->getCollectedResources().empty()) {
            stacked(label(tr(QM_TEXT_ID("Collected resources")) + ": "));
            inListOrder(allPresetEntities, info->getCollectedResources(), [this](PresetEntity pe, const auto& yields) {
                const std::shared_ptr<const PresetEntityType> pet = DataLoader::getPresetEntityType(pe);
                const std::optional<unsigned int> index = pet->getResourceIndexTextureGui();
                QM_ASSERT(index);
                auto source =
                    PictureTextWidget::create(sourcePicture(*index, gui::String(pet->getName()).toStdString()));
                openOnClick(*source, pet);
                addCollectionRow(source, yields);
            });
        }
        if (!info->getCollectedTiles().empty()) {
            stacked(label(tr(QM_TEXT_ID("Collected tiles")) + ": "));
            inListOrder(allTiles, info->getCollectedTiles(), [this](TileEnum te, const auto& yields) {
                const std::shared_ptr<const TileType> tt = DataLoader::getTileType(te);
                addCollectionRow(PictureTextWidget::create(sourcePicture(tt->getIndexTextureGui(), tt->getIdTr())),
                                 yields);
            });
        }

        const auto labelArea = label(tr(QM_TEXT_ID("Area collected")) + ": ");
        stacked(labelArea);
        // The kind of area is the same for every quality; only a radius grows with it.
        const ResourceCollectorInfo::ParamAreaCollected area = info->getParamAreaCollected(std::nullopt);
        if (const auto* matrix = std::get_if<MatrixResourceCollectorTiled>(&area)) {
            const sf::Vector2i bottomRight = MyMaths::getBottomRightCoo(matrix->relativeCoos);
            addShapeBeside(labelArea, matrix->relativeCoos,
                           {static_cast<unsigned int>(std::abs(bottomRight.x) + 1),
                            static_cast<unsigned int>(std::abs(bottomRight.y) + 1)});
        } else
            stat(QM_TEXT_ID("Circle of radius"),
                 [info](Q q) { return std::get<float>(info->getParamAreaCollected(q)); });
    }

    // The source tile, an arrow, then one tile per collected item with its time per item.
    void addCollectionRow(const PictureTextWidget::Ptr& source, const ResourceCollectorInfo::Yields& yields) {
        source->setSize("15%", gui::bindWidth(source));
        source->setPosition("2%", gui::bindBottom(m_lastWidget) + gui::Layout("2%"));
        m_panel.add(source, "");

        auto arrow = gui::Picture::create(*GuiManager::get().getTextureTGUI(TextureGUIEnum::ARROW));
        arrow->setOrigin(0.f, 0.5f);
        arrow->setSize("10%", gui::bindWidth(arrow));
        arrow->setPosition(gui::bindRight(source) + gui::Layout("2%"),
                           gui::bindTop(source) + gui::bindHeight(source) * 0.5f);
        m_panel.add(arrow, "");
        gui::Widget::Ptr lastWidgetOnRow = arrow;

        for (const auto& [itmd, nbFrame] : yields) {
            PictureText picture = PictureText::fromItemTypeMetaData(itmd);
            picture.addText(picture.getNbLayer(), "stats", plainText(timeToStringBigger(nbFrameToTime(nbFrame))),
                            PictureText::POS_CENTER, std::nullopt);
            auto tile = PictureTextWidget::create(picture);
            tile->setSize("15%", gui::bindWidth(tile));
            tile->setPosition(gui::bindRight(lastWidgetOnRow) + gui::Layout("2%"), gui::bindTop(source));
            // The collected item's type page: its metadata stays behind.
            openOnClick(*tile, itmd.getIT());
            m_panel.add(tile, "");
            lastWidgetOnRow = tile;
        }
        m_lastWidget = lastWidgetOnRow;
    }

    Encyclopedia& m_ency;
    MyScrollablePanel& m_panel;
    std::shared_ptr<const ItemType> m_it;
    StatPresenter m_presenter;
    gui::Widget::Ptr m_lastWidget;
};

} // namespace

void Encyclopedia::loadItemType(std::shared_ptr<const ItemType> it) {
    m_panel->removeAllWidgets();
    ItemPage page(*this, *m_panel, it, {true, std::nullopt});
    page.addTitle();
    // The picture counts a full stack of the plain item.
    page.addPicture(ItemStack(it, it->getMaxStack()));
    page.addBody();
}

void Encyclopedia::loadItemStack(const ItemStack& is) {
    m_panel->removeAllWidgets();
    const std::optional<MetaDataItem::Quality>& quality = is.getITMD().m_metaData.m_quality;
    ItemPage page(*this, *m_panel, is.getIT(),
                  {false, quality ? std::optional<QualityEnum>(quality->quality) : std::nullopt});
    page.addTitle();
    page.addPicture(is);
    page.addMaxStack();
    page.addBody();
}
