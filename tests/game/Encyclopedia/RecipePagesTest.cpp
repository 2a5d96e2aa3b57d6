// Recipe and resource pages on the game's own data: which buildings they show and where their
// tiles lead.
#include "EncyclopediaSupport.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemType.hpp"

#include <gui/Group.hpp>

#include <algorithm>

namespace ency_test {
namespace {

using Pages = EncyclopediaTest;

// The routes the page's direct tiles lead to, in order (each click is undone by showing the page again).
std::vector<Route> tileRoutes(Pages& t) {
    // The route is remembered first because a click replaces it. A tile that leads nowhere then
    // yields this same route in the result, so it isn't dropped from the list.
    const Route here = t.ency->getCurrentRoute();
    std::vector<Route> routes;
    // The tiles are fetched again for each use, as every click and reload replaces the page's
    // widgets. Keeping the list from the first pass would mean clicking tiles that are no longer
    // on the page. The order must be the same after each reload for the index to hold.
    for (std::size_t i = 0; i < t.tiles().size(); ++i) {
        t.click(*t.tiles().at(i));
        routes.push_back(t.ency->getCurrentRoute());
        t.ency->loadRoute(here);
    }
    return routes;
}

// The recipe display group at the top of a recipe page.
std::shared_ptr<gui::Group> displayGroup(Pages& t) {
    // An item tile can be cast to a group too, so tiles are excluded explicitly. The first
    // remaining group is the display; without one the result is null, and callers that don't know
    // the page has one must check.
    for (const auto& w : t.ency->getPageArea()->getWidgetsRef())
        if (auto g = std::dynamic_pointer_cast<gui::Group>(w); g && !std::dynamic_pointer_cast<PictureTextWidget>(w))
            return g;
    return nullptr;
}

Route buildings(std::initializer_list<const char*> names) {
    return Route(names.begin(), names.end());
}

TEST_F(Pages, RecipePagesListTheBuildingsThatRunThem) {
    struct Row {
        std::string name;
        Route route;
        std::string label;
        std::vector<Route> buildingRoutes;
    };
    // The last part of a recipe route is the number of its enum value. The generic parameter lets
    // one lambda serve both the furnace and the quality enums.
    const auto route = [](const char* kind, auto e) {
        return Route{"recipes", kind, std::to_string(static_cast<unsigned int>(e))};
    };
    // The painter row covers a recipe that no building runs: the label is still shown, with no
    // tile under it.
    const std::vector<Row> rows = {
        {"painter quality recipe",
         route("quality", QualityRecipeEnum::PAINTER),
         "This recipe is available in the following buildings:",
         {}},
        {"inserter quality recipe",
         route("quality", QualityRecipeEnum::INSERTER),
         "This recipe is available in the following buildings:",
         {{"buildings", "QUALITY_IMPROVER"}}},
        {"steel",
         route("furnace", FurnaceRecipeEnum::STEEL),
         "This recipe is available in the following buildings:",
         {{"buildings", "FURNACE"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open(row.route);
        // Compares the complete list, so the label must be the only one placed on the page.
        EXPECT_EQ(labelTexts(), std::vector<std::string>{row.label});
        EXPECT_EQ(tileRoutes(*this), row.buildingRoutes);
    }
    // Every furnace recipe runs in the furnace alone.
    for (const FurnaceRecipeEnum e : allFurnaceRecipes) {
        open(route("furnace", e));
        EXPECT_EQ(tileRoutes(*this), std::vector<Route>{buildings({"buildings", "FURNACE"})});
    }
}

// The expected buildings are worked out from the entity data and not written down, so the test
// keeps up with changes to the catalogue. Walking allPresetEntities gives the order that the tiles
// must have.
TEST_F(Pages, AssemblingPagesFollowTheEntityOrder) {
    // Every assembling recipe shows its buildings in the catalogue's order, the first one at the left.
    for (const RecipeEnum e : allRecipes) {
        const auto recipe = DataLoader::getRecipe(e);
        std::vector<Route> expected;
        for (const PresetEntity pe : allPresetEntities) {
            const auto pet = DataLoader::getPresetEntityType(pe);
            const auto info = pet->getRecipeProcessingInfo();
            // Entities that process no recipes have no such info and can't be on the page.
            if (!info)
                continue;
            // The search compares shared pointers, so it finds a recipe by identity: the list has
            // to hold the very object that DataLoader returns, not an equal copy.
            const auto& list = info->getAvailableRecipes();
            if (std::find(list.begin(), list.end(), recipe) != list.end())
                expected.push_back(Encyclopedia::getRouteFor(pet));
        }
        open(Encyclopedia::getRouteFor(recipe));
        const auto all = tiles();
        ASSERT_EQ(all.size(), expected.size()) << static_cast<unsigned int>(e);
        const gui::Vector2f area = ency->getPageArea()->getInnerSize();
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_NEAR(all[i]->getSize().x, 0.1875f * area.x, 0.01f);
            // A tile is 0.1875 of the width and the gap 0.05, so columns are 0.2375 apart. Four
            // columns with margins take 0.05 + 4 * 0.1875 + 3 * 0.05 = 0.95 and leave 0.05 at the
            // right. The remainder sends the fifth tile back to the left edge.
            EXPECT_NEAR(all[i]->getPosition().x, 0.05f * area.x + float(i % 4) * 0.2375f * area.x, 0.05f);
        }
        // Reading the routes loads two pages for each tile, so it is done for enum values 0, 20,
        // 40 and so on. Size, column and number of tiles are checked for every recipe.
        if (static_cast<unsigned int>(e) % 20 == 0) {
            EXPECT_EQ(tileRoutes(*this), expected) << static_cast<unsigned int>(e);
        }
    }
}

// The dye makes the difference visible: the output stack carries metadata, while the click must
// lead to the page of the bare item type.
TEST_F(Pages, RecipeTilesOpenThePlainItemTypes) {
    // The first assembling recipe whose output carries a dye.
    std::shared_ptr<const Recipe> dyed;
    for (const RecipeEnum e : allRecipes) {
        const auto recipe = DataLoader::getRecipe(e);
        const auto outputs = recipe->getOutputs().getItemsWithoutConstraint();
        // Looks at the first output, the one shown as output0, which is clicked below. The empty
        // test must come first because front() needs an element.
        if (!outputs.empty() && outputs.front().getITMD().m_metaData.m_dyeInside) {
            dyed = recipe;
            break;
        }
    }
    ASSERT_TRUE(dyed);
    open(Encyclopedia::getRouteFor(dyed));
    auto g = displayGroup(*this);
    ASSERT_TRUE(g);
    // The group spans 90 % of the page, centred, 2 % below the top.
    const gui::Vector2f area = ency->getPageArea()->getInnerSize();
    EXPECT_NEAR(g->getSize().x, 0.9f * area.x, 0.01f);
    EXPECT_NEAR(Pages::left(*g), 0.05f * area.x, 0.01f);
    EXPECT_NEAR(g->getPosition().y, 0.02f * area.y, 0.01f);

    click(*g->get("output0"));
    EXPECT_EQ(ency->getCurrentRoute(),
              Encyclopedia::getRouteFor(dyed->getOutputs().getItemsWithoutConstraint().front().getIT()));

    const auto inputs = dyed->getInputs().getItemsWithoutConstraint();
    // Tile names count in the order of this inventory list, so tile i belongs to inputs[i]. The
    // page is opened again on each pass because the click before it left the page.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        open(Encyclopedia::getRouteFor(dyed));
        click(*displayGroup(*this)->get(gui::String("input" + std::to_string(i))));
        EXPECT_EQ(ency->getCurrentRoute(), Encyclopedia::getRouteFor(inputs[i].getIT()));
    }

    const auto quality = DataLoader::getQualityRecipe(QualityRecipeEnum::INSERTER);
    open(Encyclopedia::getRouteFor(quality));
    click(*displayGroup(*this)->get("itToImprove"));
    EXPECT_EQ(ency->getCurrentRoute(), Encyclopedia::getRouteFor(quality->getItToImprove()));
}

TEST_F(Pages, ResourcePagesShowTheirCollectors) {
    struct Row {
        Route route;
        std::string title;
        std::vector<Route> collectors;
    };
    const std::vector<Row> rows = {
        {{"resources", "TREE"}, tr("TREE"), {{"buildings", "VEGETAL_DRILL"}}},
        {{"resources", "IRON_ORE"}, tr("IRON_ORE"), {{"buildings", "MINERAL_DRILL"}}},
        {{"resources", "PETROL"}, tr("PETROL"), {{"buildings", "PETROL_PUMP"}}},
        {{"resources", "URANIUM"}, tr("URANIUM"), {{"buildings", "MINERAL_DRILL"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.route));
        open(row.route);
        EXPECT_EQ(labelTexts(), (std::vector<std::string>{row.title, "This resource can be exploited by:"}));
        // The picture, then the collectors.
        const auto all = tiles();
        // The picture of the resource is a tile as well, so it counts as one and the collectors
        // start at index 1.
        ASSERT_EQ(all.size(), 1 + row.collectors.size());
        const gui::Vector2f area = ency->getPageArea()->getInnerSize();
        EXPECT_NEAR(all[0]->getSize().x, 0.35f * area.x, 0.01f);
        EXPECT_NEAR(left(*all[0]), 0.325f * area.x, 0.01f);
        // This width is a sixth of the area's full size, whereas the other measures are shares of
        // its inner size. The two differ if the area has borders or padding, so they can't be
        // swapped.
        EXPECT_NEAR(all[1]->getSize().x, ency->getPageArea()->getSize().x / 6, 0.01f);
        EXPECT_NEAR(all[1]->getPosition().x, 0.02f * area.x, 0.01f);
        // The big picture leads nowhere.
        click(*all[0]);
        EXPECT_EQ(ency->getCurrentRoute(), row.route);
        click(*tiles().at(1));
        EXPECT_EQ(ency->getCurrentRoute(), row.collectors.front());
    }
}

// Runs all 36 ordered pairs of six routes, a page followed by itself included. The second page is
// first opened on its own to learn its widget count, then loaded on top of the first. What is
// compared is the number of widgets, so anything left behind makes it larger.
TEST_F(Pages, ASecondPageLeavesNothingOfTheFirst) {
    const std::vector<Route> routes = {
        {"recipes", "ass_mach", "5"}, {"recipes", "furnace", "1"},   {"recipes", "quality", "3"},
        {"resources", "ROCK"},        {"items", "Industry", "GEAR"}, {"buildings"},
    };
    for (const Route& first : routes)
        for (const Route& second : routes) {
            SCOPED_TRACE(describe(first) + " then " + describe(second));
            open(second);
            const std::size_t alone = ency->getPageArea()->getWidgetsRef().size();
            open(first);
            ency->loadRoute(second);
            EXPECT_EQ(ency->getPageArea()->getWidgetsRef().size(), alone);
        }
}

} // namespace
} // namespace ency_test
