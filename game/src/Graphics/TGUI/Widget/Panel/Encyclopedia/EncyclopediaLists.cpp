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

#include <functional>
#include <optional>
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

// One value of a list page: the route component naming it, its tile's picture, its page and the tile's click.
struct Entry {
    std::string name;
    std::function<PictureText()> picture;
    std::function<void()> open;
    std::function<void()> click;
};

// The tile of what the game shows by its item type (a building, a vehicle): the item's picture, the item's page when
// the route names `name`, `page` on a click.
std::optional<Entry> itemTypeEntry(Encyclopedia& ency, const gui::String& name,
                                   const std::shared_ptr<const ItemType>& it, std::function<void()> openItem,
                                   Encyclopedia::Route page) {
    QM_ASSERT(it);
    return Entry{name.toStdString(), [it] { return PictureText::fromItemTypeName(it); }, std::move(openItem),
                 [&ency, page = std::move(page)] { ency.loadRoute(page); }};
}

// The tile grid of the values `entry` keeps (it gives nothing for a value the page leaves out), or the page of the
// one that `next` names. The tiles before it are built first: its page clears them.
template <typename Values, typename MakeEntry>
void listPage(MyScrollablePanel& panel, const std::string& next, const char* rowGap, const Values& all,
              MakeEntry entry) {
    panel.removeAllWidgets();
    TileGrid grid(panel, rowGap);
    for (const auto& value : all) {
        const std::optional<Entry> e = entry(value);
        if (!e)
            continue;
        if (e->name == next) {
            e->open();
            return;
        }
        auto tile = PictureTextWidget::create(e->picture());
        tile->onClick.connect(e->click);
        grid.add(tile);
    }
    grid.finish();
}

// A recipe kind's list: a recipe is named by its number.
template <typename Enums, typename Get, typename Open>
void recipeList(Encyclopedia& ency, MyScrollablePanel& panel, const std::string& next, const Enums& all, Get get,
                Open open) {
    listPage(panel, next, "5%", all, [&ency, get, open](auto recipeEnum) {
        const auto recipe = get(recipeEnum);
        QM_ASSERT(recipe);
        return std::optional<Entry>(Entry{numberText(recipeEnum), [recipe] { return PictureText::fromRecipe(recipe); },
                                          [open, recipe] { open(recipe); },
                                          [e = &ency, recipe] { e->loadRoute(Encyclopedia::getRouteFor(recipe)); }});
    });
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
    listPage(*m_panel, takeNext(remainingRoute), "5%", cate->getChildrenItems(),
             [this](const std::shared_ptr<const ItemType>& it) {
                 return std::optional<Entry>(
                     Entry{it->getTypeEnum(), [it] { return PictureText::fromItemTypeName(it); },
                           [this, it] { loadItemType(it); }, [this, it] { loadRoute(getRouteFor(it)); }});
             });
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
    recipeList(
        *this, *m_panel, takeNext(remainingRoute), allRecipes,
        [](auto recipeEnum) { return DataLoader::getRecipe(recipeEnum); },
        [this](const auto& recipe) { loadAssMachRecipe(recipe); });
}

void Encyclopedia::loadFurnaceRecipes(Route remainingRoute) {
    recipeList(
        *this, *m_panel, takeNext(remainingRoute), allFurnaceRecipes,
        [](auto recipeEnum) { return DataLoader::getFurnaceRecipe(recipeEnum); },
        [this](const auto& recipe) { loadFurnaceRecipe(recipe); });
}

void Encyclopedia::loadQualityRecipes(Route remainingRoute) {
    recipeList(
        *this, *m_panel, takeNext(remainingRoute), allQualityRecipes,
        [](auto recipeEnum) { return DataLoader::getQualityRecipe(recipeEnum); },
        [this](const auto& recipe) { loadQualityRecipe(recipe); });
}

void Encyclopedia::loadBuildings(Route remainingRoute) {
    listPage(*m_panel, takeNext(remainingRoute), "2%", allPresetEntities, [this](PresetEntity pe) {
        const std::shared_ptr<const PresetEntityType> pet = DataLoader::getPresetEntityType(pe);
        QM_ASSERT(pet);
        if (pet->isResource())
            return std::optional<Entry>();
        const std::shared_ptr<const ItemType> it = DataLoader::tryGetItemTypeFromPresetEntity(pe);
        return itemTypeEntry(
            *this, gui::String(pet->getName()), it, [this, it] { loadItemType(it); }, getRouteFor(pet));
    });
}

void Encyclopedia::loadResources(Route remainingRoute) {
    listPage(*m_panel, takeNext(remainingRoute), "2%", allPresetEntities, [this](PresetEntity pe) {
        const std::shared_ptr<const PresetEntityType> pet = DataLoader::getPresetEntityType(pe);
        QM_ASSERT(pet);
        if (!pet->isResource())
            return std::optional<Entry>();
        return std::optional<Entry>(
            Entry{gui::String(pet->getName()).toStdString(),
                  [pet] {
                      const std::optional<unsigned int> index = pet->getResourceIndexTextureGui();
                      QM_ASSERT(index);
                      return encyclopedia::resourcePicture(*index);
                  },
                  [this, pet] { loadResource(pet); }, [this, pet] { loadRoute(getRouteFor(pet)); }});
    });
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
    listPage(*m_panel, takeNext(remainingRoute), "2%", allVehicles, [this, base](VehicleEnum ve) {
        const std::shared_ptr<const VehicleType> vt = DataLoader::getVehicleType(ve);
        QM_ASSERT(vt);
        if (vt->getBaseEnum() != base)
            return std::optional<Entry>();
        const std::shared_ptr<const ItemType> it = DataLoader::tryGetItemTypeFromVehicleType(vt);
        return itemTypeEntry(
            *this, gui::String(vt->getName()), it, [this, it] { loadItemType(it); }, getRouteFor(vt));
    });
}
