// Encyclopedia: recipe, resource and item pages.
#include "Encyclopedia.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/MetaDataItem.hpp"

#include <functional>

namespace {

using gallery::PageContext;
using namespace gallery::ency;

// Routes that need the catalogue are made when the page is built.
void page(const char* name, std::function<Encyclopedia::Route()> route) {
    gallery::PageRegistration(name, [route](PageContext& context) {
        // The catalogue has to be loaded before route() runs, since a route may look up recipes or
        // item types in DataLoader.
        loadCatalogue();
        place(context, {route()});
    });
}

// The enumerator's number, in decimal, becomes the last part of the route: a furnace recipe of
// value 3 gives {"recipes", "furnace", "3"}.
template <typename E> Encyclopedia::Route recipeRoute(const char* kind, E e) {
    return {"recipes", kind, std::to_string(static_cast<unsigned int>(e))};
}

// The first assembling recipe that the predicate accepts.
Encyclopedia::Route firstRecipe(const std::function<bool(const Recipe&)>& accept) {
    // Recipes are tried in the order of allRecipes and the first match wins, so reordering that
    // list can change the page shown. Each lookup is dereferenced unchecked, so the catalogue must
    // hold every one of them.
    for (const RecipeEnum e : allRecipes)
        if (accept(*DataLoader::getRecipe(e)))
            return Encyclopedia::getRouteFor(DataLoader::getRecipe(e));
    // With no match the page falls back to the list of assembling recipes.
    return {"recipes", "ass_mach"};
}

// Only the registration happens at static initialisation; the lambdas wait until their page is
// built.
const bool registeredPages = [] {
    page("ency-recipe-4-inputs", [] {
        return firstRecipe([](const Recipe& r) { return r.getInputs().getItemsWithoutConstraint().size() >= 4; });
    });
    page("ency-recipe-dyed", [] {
        return firstRecipe([](const Recipe& r) {
            const auto outputs = r.getOutputs().getItemsWithoutConstraint();
            // The emptiness test comes first because front() on an empty list is undefined. Only
            // the first output counts, so a dye on a later one does not match.
            return !outputs.empty() && outputs.front().getITMD().m_metaData.m_dyeInside.has_value();
        });
    });
    page("ency-recipe-furnace", [] { return recipeRoute("furnace", FurnaceRecipeEnum::STEEL); });
    page("ency-recipe-quality-inserter", [] { return recipeRoute("quality", QualityRecipeEnum::INSERTER); });
    page("ency-recipe-quality-painter", [] { return recipeRoute("quality", QualityRecipeEnum::PAINTER); });
    page("ency-resource-tree", [] { return Encyclopedia::Route{"resources", "TREE"}; });
    page("ency-resource-iron", [] { return Encyclopedia::Route{"resources", "IRON_ORE"}; });
    page("ency-resource-petrol", [] { return Encyclopedia::Route{"resources", "PETROL"}; });
    page("ency-item-type", [] { return Encyclopedia::Route{"items", "Logistics", "INSERTER"}; });
    page("ency-item-link", [] {
        // The route is made from a stack of 3 furnaces carrying skin, dye and quality together, so
        // the link is built from an item with metadata rather than a bare type.
        MetaDataItem md;
        md.m_skinInside = MetaDataItem::SkinInside{SkinEnum::GOLD};
        md.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::MULTICOLOR};
        md.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
        return Encyclopedia::getRouteFor(ItemStack(ItemTypeMetaData(DataLoader::getItemType("FURNACE"), md), 3));
    });
    return true;
}();

} // namespace
