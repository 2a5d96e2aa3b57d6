// The list pages: the category, recipe-kind and vehicle-base menus, and the tile grids of items,
// recipes, buildings, resources and vehicles.
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

#include "EncyclopediaLayout.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Assert.hpp"
#include "Utils/TextId.h"

#include <string>
#include <utility>

using encyclopedia::MenuChoice;
using encyclopedia::TileGrid;

namespace {

// The first component, taken off the route; the empty text when there is none.
std::string takeNext(Encyclopedia::Route& remainingRoute) {
    if (remainingRoute.empty())
        return {};
    std::string next = std::move(remainingRoute.front());
    remainingRoute.pop_front();
    return next;
}

template <typename E> std::string numberText(E enumValue) {
    return std::to_string(static_cast<unsigned int>(enumValue));
}

// A recipe kind's tile grid, or the page of the recipe that `next` names.
template <typename Enums, typename Get, typename Open, typename Click>
void recipeList(MyScrollablePanel& panel, const std::string& next, const Enums& all, Get get, Open open, Click click) {
    TileGrid grid(panel, "5%");
    for (const auto recipeEnum : all) {
        const auto recipe = get(recipeEnum);
        QM_ASSERT(recipe);
        if (numberText(recipeEnum) == next) {
            open(recipe);
            return;
        }
        auto tile = PictureTextWidget::create(PictureText::fromRecipe(recipe));
        tile->onClick.connect([click, recipe] { click(recipe); });
        grid.add(tile);
    }
    grid.finish();
}

} // namespace

void Encyclopedia::loadCategories(Route remainingRoute) {
    m_panel->removeAllWidgets();
    const std::string next = takeNext(remainingRoute);
    // Route components are compared with the ids, never looked up: the map's ordering throws for
    // a name outside the known categories.
    std::vector<MenuChoice> choices;
    for (const auto& [id, cate] : DataLoader::getCategories()) {
        if (id == next) {
            loadCategorie(cate, std::move(remainingRoute));
            return;
        }
        choices.push_back({id.c_str(), id.c_str()});
    }
    encyclopedia::buildMenu(*this, *m_panel, choices);
}

void Encyclopedia::loadCategorie(std::shared_ptr<const CategorieType> cate, Route remainingRoute) {
    m_panel->removeAllWidgets();
    const std::string next = takeNext(remainingRoute);
    TileGrid grid(*m_panel, "5%");
    for (const std::shared_ptr<const ItemType>& it : cate->getChildrenItems()) {
        if (it->getTypeEnum() == next) {
            loadItemType(it);
            return;
        }
        auto tile = PictureTextWidget::create(PictureText::fromItemTypeName(it));
        tile->onClick.connect([this, it] { loadRoute(getRouteFor(it)); });
        grid.add(tile);
    }
    grid.finish();
}

void Encyclopedia::loadRecipes(Route remainingRoute) {
    const std::string next = takeNext(remainingRoute);
    if (next == "ass_mach")
        return loadAssMachRecipes(std::move(remainingRoute));
    if (next == "furnace")
        return loadFurnaceRecipes(std::move(remainingRoute));
    if (next == "quality")
        return loadQualityRecipes(std::move(remainingRoute));
    // Any other word shows the menu too, so the previous page never stays under a new route.
    static constexpr MenuChoice choices[] = {
        {QM_TEXT_ID("Assembling machine"), "ass_mach"},
        {QM_TEXT_ID("Furnace"), "furnace"},
        {QM_TEXT_ID("Quality"), "quality"},
    };
    encyclopedia::buildMenu(*this, *m_panel, choices);
}

void Encyclopedia::loadAssMachRecipes(Route remainingRoute) {
    m_panel->removeAllWidgets();
    recipeList(
        *m_panel, takeNext(remainingRoute), allRecipes,
        [](auto recipeEnum) { return DataLoader::getRecipe(recipeEnum); },
        [this](const auto& recipe) { loadAssMachRecipe(recipe); },
        [this](const auto& recipe) { loadRoute(getRouteFor(recipe)); });
}

void Encyclopedia::loadFurnaceRecipes(Route remainingRoute) {
    m_panel->removeAllWidgets();
    recipeList(
        *m_panel, takeNext(remainingRoute), allFurnaceRecipes,
        [](auto recipeEnum) { return DataLoader::getFurnaceRecipe(recipeEnum); },
        [this](const auto& recipe) { loadFurnaceRecipe(recipe); },
        [this](const auto& recipe) { loadRoute(getRouteFor(recipe)); });
}

void Encyclopedia::loadQualityRecipes(Route remainingRoute) {
    m_panel->removeAllWidgets();
    recipeList(
        *m_panel, takeNext(remainingRoute), allQualityRecipes,
        [](auto recipeEnum) { return DataLoader::getQualityRecipe(recipeEnum); },
        [this](const auto& recipe) { loadQualityRecipe(recipe); },
        [this](const auto& recipe) { loadRoute(getRouteFor(recipe)); });
}

void Encyclopedia::loadBuildings(Route remainingRoute) {
    m_panel->removeAllWidgets();
    const std::string next = takeNext(remainingRoute);
    TileGrid grid(*m_panel, "2%");
    for (const PresetEntity pe : allPresetEntities) {
        const std::shared_ptr<const PresetEntityType> pet = DataLoader::getPresetEntityType(pe);
        QM_ASSERT(pet);
        if (pet->isResource())
            continue;
        const std::shared_ptr<const ItemType> it = DataLoader::tryGetItemTypeFromPresetEntity(pe);
        if (it && gui::String(pet->getName()).toStdString() == next) {
            loadItemType(it);
            return;
        }
        QM_ASSERT(it);
        auto tile = PictureTextWidget::create(PictureText::fromItemTypeName(it));
        tile->onClick.connect([this, pet] { loadRoute(getRouteFor(pet)); });
        grid.add(tile);
    }
    grid.finish();
}

void Encyclopedia::loadResources(Route remainingRoute) {
    m_panel->removeAllWidgets();
    const std::string next = takeNext(remainingRoute);
    TileGrid grid(*m_panel, "2%");
    for (const PresetEntity pe : allPresetEntities) {
        const std::shared_ptr<const PresetEntityType> pet = DataLoader::getPresetEntityType(pe);
        QM_ASSERT(pet);
        if (!pet->isResource())
            continue;
        if (gui::String(pet->getName()).toStdString() == next) {
            loadResource(pet);
            return;
        }
        const std::optional<unsigned int> index = pet->getResourceIndexTextureGui();
        QM_ASSERT(index);
        auto tile = PictureTextWidget::create(encyclopedia::resourcePicture(*index));
        tile->onClick.connect([this, pet] { loadRoute(getRouteFor(pet)); });
        grid.add(tile);
    }
    grid.finish();
}

void Encyclopedia::loadVehicles(Route remainingRoute) {
    const std::string next = takeNext(remainingRoute);
    if (next == "land")
        return loadVehicles(std::move(remainingRoute), VehicleBaseEnum::LAND);
    if (next == "naval")
        return loadVehicles(std::move(remainingRoute), VehicleBaseEnum::NAVAL);
    if (next == "aerial")
        return loadVehicles(std::move(remainingRoute), VehicleBaseEnum::AERIAL);
    // Any other word shows the menu too, as on the recipe kinds.
    static constexpr MenuChoice choices[] = {
        {QM_TEXT_ID("Land"), "land"},
        {QM_TEXT_ID("Naval"), "naval"},
        {QM_TEXT_ID("Aerial"), "aerial"},
    };
    encyclopedia::buildMenu(*this, *m_panel, choices);
}

void Encyclopedia::loadVehicles(Route remainingRoute, VehicleBaseEnum base) {
    m_panel->removeAllWidgets();
    const std::string next = takeNext(remainingRoute);
    TileGrid grid(*m_panel, "2%");
    for (const VehicleEnum ve : allVehicles) {
        const std::shared_ptr<const VehicleType> vt = DataLoader::getVehicleType(ve);
        QM_ASSERT(vt);
        if (vt->getBaseEnum() != base)
            continue;
        const std::shared_ptr<const ItemType> it = DataLoader::tryGetItemTypeFromVehicleType(vt);
        if (it && gui::String(vt->getName()).toStdString() == next) {
            loadItemType(it);
            return;
        }
        QM_ASSERT(it);
        auto tile = PictureTextWidget::create(PictureText::fromItemTypeName(it));
        tile->onClick.connect([this, vt] { loadRoute(getRouteFor(vt)); });
        grid.add(tile);
    }
    grid.finish();
}
