// The page of one recipe: its display group, whose item tiles open their item types, then the
// buildings that run it.
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

#include "EncyclopediaLayout.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/getGui.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Utils/TextId.h"

#include <gui/Label.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Connects the tiles named prefix + i of the merged stacks to the pages of their plain item types.
void connectStackTiles(Encyclopedia& ency, const gui::Group& g, const std::string& prefix, const Inventory& inventory) {
    // The number in a tile's name is a position in this list, so a tile opens the right page only
    // if the group numbered its tiles in the same order. With two stacks and the prefix "input",
    // the names looked up are "input0" and "input1".
    const std::vector<ItemStack> items = inventory.getItemsWithoutConstraint();
    // A name the group does not hold gives null and is passed over, and an empty inventory
    // connects nothing.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto tile = g.get<PictureTextWidget>(gui::String(prefix + std::to_string(i))))
            tile->onClick.connect(
                [ency = &ency, it = items[i].getIT()] { ency->loadRoute(Encyclopedia::getRouteFor(it)); });
}

// The group at the top, the label under it and the grid of the building kinds for which runs
// tells that they run the recipe.
void buildRecipePage(Encyclopedia& ency, MyScrollablePanel& panel, const std::shared_ptr<gui::Group>& g,
                     const char* labelTextId, const std::function<bool(const PresetEntityType&)>& runs) {
    // The origin at half the width makes "50%" centre the group, while its top edge stays at 2%.
    g->setOrigin(0.5f, 0.f);
    // Only the width is replaced. The height is handed back as the layout it already was, so a
    // height bound to something else stays bound.
    g->setSize("90%", g->getSizeLayout().y);
    g->setPosition("50%", "2%");
    panel.add(g);

    auto labelBuilding = gui::Label::create(gui::String(tr(labelTextId) + ":"));
    labelBuilding->setRenderer(GuiManager::get().getTheme().getRenderer("LabelBlack"));
    // Bound to the group's bottom edge, so the label and the tiles under it move along when the
    // group's height changes.
    labelBuilding->setPosition("2%", gui::bindBottom(g) + gui::Layout("2%"));
    panel.add(labelBuilding);

    // Counts the tiles placed, not the kinds visited, so the kinds skipped below leave no gaps in
    // the grid.
    unsigned int i = 0;
    for (const PresetEntity pe : allPresetEntities) {
        const std::shared_ptr<const PresetEntityType> pet = DataLoader::getPresetEntityType(pe);
        if (!runs(*pet))
            continue;
        // A kind without an item type has no picture to show, so it is left out even if it runs
        // the recipe.
        const std::shared_ptr<const ItemType> it = DataLoader::tryGetItemTypeFromPresetEntity(pe);
        if (!it)
            continue;
        auto tile = PictureTextWidget::create(PictureText::fromItemTypeMetaData(ItemTypeMetaData(it)));
        encyclopedia::placeUnder(*tile, labelBuilding, i);
        // Leads to the page of the building kind, not to that of the item used for the picture.
        // The lambda shares ownership of pet, so the type stays alive as long as the connection
        // does.
        tile->onClick.connect([ency = &ency, pet] { ency->loadRoute(Encyclopedia::getRouteFor(pet)); });
        panel.add(tile);
        ++i;
    }
}

// Compares pointers, not contents: a recipe counts as listed only if the building refers to the
// same object, so an equal copy would not be found.
template <typename List, typename R> bool lists(const List& recipes, const std::shared_ptr<const R>& recipe) {
    return std::find(recipes.begin(), recipes.end(), recipe) != recipes.end();
}

} // namespace

// The tiles are connected while the group is still outside the panel, then buildRecipePage adds
// the group and fills in the rest. The predicate may capture recipe by reference because
// buildRecipePage calls it only before returning and stores it nowhere.
void Encyclopedia::loadAssMachRecipe(std::shared_ptr<const Recipe> recipe) {
    m_panel->removeAllWidgets();
    auto g = getGUI(recipe);
    connectStackTiles(*this, *g, "input", recipe->getInputs());
    connectStackTiles(*this, *g, "output", recipe->getOutputs());
    buildRecipePage(*this, *m_panel, g, QM_TEXT_ID("Available in the following buildings"),
                    [&recipe](const PresetEntityType& pet) {
                        // A building that processes no recipes has no info and is rejected before
                        // its list is read.
                        const auto info = pet.getRecipeProcessingInfo();
                        return info && lists(info->getAvailableRecipes(), recipe);
                    });
}

// Takes the same path as loadAssMachRecipe, but the buildings are judged by their furnace info.
void Encyclopedia::loadFurnaceRecipe(std::shared_ptr<const FurnaceRecipe> recipe) {
    m_panel->removeAllWidgets();
    auto g = getGUI(recipe);
    connectStackTiles(*this, *g, "input", recipe->getInputs());
    connectStackTiles(*this, *g, "output", recipe->getOutputs());
    buildRecipePage(*this, *m_panel, g, QM_TEXT_ID("This recipe is available in the following buildings"),
                    [&recipe](const PresetEntityType& pet) {
                        const auto info = pet.getFurnaceInfo();
                        return info && lists(info->getAvailableRecipes(), recipe);
                    });
}

// This page has no numbered output tiles: the inputs are connected as on the other recipe pages,
// and the one item to improve has a tile with a fixed name.
void Encyclopedia::loadQualityRecipe(std::shared_ptr<const QualityRecipe> recipe) {
    m_panel->removeAllWidgets();
    auto g = getGUI(recipe);
    connectStackTiles(*this, *g, "input", recipe->getInputs());
    if (auto tile = g->get<PictureTextWidget>("itToImprove"))
        tile->onClick.connect([this, it = recipe->getItToImprove()] { loadRoute(getRouteFor(it)); });
    buildRecipePage(*this, *m_panel, g, QM_TEXT_ID("This recipe is available in the following buildings"),
                    [&recipe](const PresetEntityType& pet) {
                        const auto info = pet.getQualityImproverInfo();
                        return info && lists(info->getAvailableRecipes(), recipe);
                    });
}
