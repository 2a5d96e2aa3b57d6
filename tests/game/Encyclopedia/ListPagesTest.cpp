// The list pages: what each route shows, in which order, and the geometry of menus and tile grids.
#include "EncyclopediaSupport.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"

#include <gui/Group.hpp>

namespace ency_test {
namespace {

using Lists = EncyclopediaTest;

// The route that a click on tile i leads to; the page is shown again afterwards.
Route routeOfTile(Lists& t, std::size_t i) {
    // Keeps the list's route so that it can be loaded again after the click. A probe may thus
    // follow another in the same window, although each click leaves the list.
    const Route here = t.ency->getCurrentRoute();
    t.click(*t.tiles().at(i));
    // Taken as a copy before the reload, which changes the window's current route.
    Route reached = t.ency->getCurrentRoute();
    t.ency->loadRoute(here);
    return reached;
}

// Gives the ids in the order in which getCategories() iterates, which is the order the tests below
// expect of the "items" menu.
std::vector<std::string> categoryIds() {
    std::vector<std::string> ids;
    for (const auto& [id, cate] : DataLoader::getCategories())
        ids.push_back(id);
    return ids;
}

TEST_F(Lists, MenusShowTheirChoicesAndAppendThem) {
    // The labels are what the buttons show, the components what a click adds to the route. They
    // differ even for categories, whose buttons show the translated id while the route takes the
    // id itself.
    struct Row {
        Route route;
        std::vector<std::string> labels;
        std::vector<std::string> components;
    };
    const std::vector<std::string> ids = categoryIds();
    std::vector<std::string> translatedIds;
    for (const std::string& id : ids)
        translatedIds.push_back(tr(id));
    const std::vector<Row> rows = {
        {{},
         {"Items", "Recipes", "Buildings", "Vehicles", "Resources"},
         {"items", "recipes", "buildings", "vehicles", "resources"}},
        {{"items"}, translatedIds, ids},
        {{"recipes"}, {"Assembling machine", "Furnace", "Quality"}, {"ass_mach", "furnace", "quality"}},
        {{"vehicles"}, {"Land", "Naval", "Aerial"}, {"land", "naval", "aerial"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.route));
        open(row.route);
        EXPECT_EQ(menuTexts(), row.labels);
        // Buttons only: no tile, no spacer.
        EXPECT_EQ(ency->getPageArea()->getWidgetsRef().size(), row.labels.size());
        // Sizes and positions are fractions of the inner size. A width of 0.5 with 0.25 on the
        // left centres the buttons. Each is 0.1 of the height and the next starts 0.12 further
        // down, which leaves 0.02 between them: the home page's five tops lie at 0.02, 0.14, 0.26,
        // 0.38 and 0.50.
        const gui::Vector2f area = ency->getPageArea()->getInnerSize();
        float top = 0.02f * area.y;
        for (const auto& button : menuButtons()) {
            EXPECT_NEAR(button->getSize().x, 0.5f * area.x, 0.01f);
            EXPECT_NEAR(button->getSize().y, 0.1f * area.y, 0.01f);
            EXPECT_NEAR(left(*button), 0.25f * area.x, 0.01f);
            EXPECT_NEAR(button->getPosition().y, top, 0.01f);
            top += 0.12f * area.y;
        }
        // The page is opened anew for each button, since the click before has led away from it,
        // and the button is fetched from the new page.
        for (std::size_t i = 0; i < row.components.size(); ++i) {
            open(row.route);
            click(*menuButtons().at(i));
            Route expected = row.route;
            expected.push_back(row.components[i]);
            EXPECT_EQ(ency->getCurrentRoute(), expected);
        }
    }
}

TEST_F(Lists, CategoryMenuFollowsTheFixedRankOfItsCategories) {
    // Checked on its own because the comparison below leaves out categories that are not loaded,
    // so it would also pass if "Raw materials" were absent.
    EXPECT_EQ(categoryIds().front(), "Raw materials");
    const std::vector<std::string> rank = {"Raw materials", "Industry", "Logistics", "Buildings", "Vehicles",
                                           "Clothes",       "Farming",  "Skins",     "Dyes"};
    // The rank cut down to the categories that exist. Without "Skins", for example, "Farming"
    // would be followed by "Dyes". A loaded category that the rank does not name makes the
    // comparison fail, so a new one needs its place in the list above.
    std::vector<std::string> expected;
    for (const std::string& id : rank)
        if (DataLoader::getCategorieType(id))
            expected.push_back(id);
    EXPECT_EQ(categoryIds(), expected);
}

TEST_F(Lists, TilePagesShowTheirEntriesInOrder) {
    // One click to try: the tile's position on the page, counted from 0, and the full route it
    // must lead to.
    struct Probe {
        std::size_t index;
        Route reached;
    };
    struct Row {
        Route route;
        std::size_t tiles;
        std::vector<Probe> probes;
    };
    const auto firstCategory = DataLoader::getCategories().begin()->second;
    const auto& children = firstCategory->getChildrenItems();
    // A tile's position is not always its recipe's number. Among the assembling machine recipes
    // tile 171 leads to "171" but tile 172 to "176", and the last, tile 234, to "238". Among the
    // quality recipes tiles 11, 12 and 13 lead to "12", "13" and "11". The probes sit on both
    // sides of such places.
    const std::vector<Row> rows = {
        {{"items", firstCategory->getId()},
         children.size(),
         {{0, Encyclopedia::getRouteFor(children.front())},
          {children.size() - 1, Encyclopedia::getRouteFor(children.back())}}},
        {{"recipes", "ass_mach"},
         235,
         {{0, {"recipes", "ass_mach", "0"}},
          {171, {"recipes", "ass_mach", "171"}},
          {172, {"recipes", "ass_mach", "176"}},
          {234, {"recipes", "ass_mach", "238"}}}},
        {{"recipes", "furnace"}, 11, {{0, {"recipes", "furnace", "0"}}, {10, {"recipes", "furnace", "10"}}}},
        {{"recipes", "quality"},
         29,
         {{11, {"recipes", "quality", "12"}},
          {12, {"recipes", "quality", "13"}},
          {13, {"recipes", "quality", "11"}},
          {14, {"recipes", "quality", "14"}}}},
        {{"buildings"},
         21,
         {{0, {"buildings", "VEH_ASS"}},
          {8, {"buildings", "UNDERGROUND_BELT"}},
          {9, {"buildings", "QUALITY_IMPROVER"}},
          {20, {"buildings", "INSERTER"}}}},
        {{"resources"},
         11,
         {{0, {"resources", "TREE"}}, {2, {"resources", "IRON_ORE"}}, {10, {"resources", "URANIUM"}}}},
        // The route names a vehicle by the catalogue's display name.
        {{"vehicles", "land"}, 3, {{0, {"vehicles", "land", "VAN"}}, {2, {"vehicles", "land", "Fast FAST_CAR"}}}},
        {{"vehicles", "naval"},
         3,
         {{0, {"vehicles", "naval", "RAFT"}},
          {1, {"vehicles", "naval", "YACHT"}},
          {2, {"vehicles", "naval", "CARGO"}}}},
        {{"vehicles", "aerial"}, 4, {{0, {"vehicles", "aerial", "DRONE"}}, {3, {"vehicles", "aerial", "JET"}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.route));
        open(row.route);
        // An assertion, not an expectation, because the probes below index into the tiles.
        ASSERT_EQ(tiles().size(), row.tiles);
        // Tells a list from a menu: an unknown component can bring up the menu above it instead of
        // a list.
        EXPECT_TRUE(menuButtons().empty());
        for (const Probe& probe : row.probes) {
            SCOPED_TRACE(probe.index);
            EXPECT_EQ(routeOfTile(*this, probe.index), probe.reached);
        }
    }
}

TEST_F(Lists, TileGridGeometry) {
    struct Row {
        Route route;
        // Compared as text below, never parsed: whatever is not "5%" counts as 2% of the height.
        const char* rowGap;
        std::size_t rows;
    };
    const std::vector<Row> rows = {
        {{"recipes", "ass_mach"}, "5%", 59},
        {{"recipes", "furnace"}, "5%", 3},
        {{"items", "Raw materials"}, "5%", 4},
        {{"buildings"}, "2%", 6},
        {{"resources"}, "2%", 3},
        {{"vehicles", "aerial"}, "2%", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.route));
        open(row.route);
        const gui::Vector2f area = ency->getPageArea()->getInnerSize();
        const float gap = (std::string(row.rowGap) == "5%" ? 0.05f : 0.02f) * area.y;
        // Four tiles of 0.1875 and three gaps of 0.05 make 0.9 of the width, which leaves a margin
        // of 0.05 on each side. The side follows the width, but the top margin and the row gap
        // follow the height.
        const float side = 0.1875f * area.x;
        const auto all = tiles();
        for (std::size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(all[i]->getSize().x, side, 0.01f);
            EXPECT_FLOAT_EQ(all[i]->getSize().y, all[i]->getSize().x);
            // i % 4 is the column and i / 4, a whole-number division, the row. Tile 5 is in column
            // 1 and row 1, so its left edge is at 0.05 + 0.2375 = 0.2875 of the width.
            EXPECT_NEAR(all[i]->getPosition().x, 0.05f * area.x + float(i % 4) * (side + 0.05f * area.x), 0.02f);
            EXPECT_NEAR(all[i]->getPosition().y, 0.05f * area.y + float(i / 4) * (side + gap), 0.05f);
        }
        // Adding 3 rounds the division up: 235 tiles give 238 / 4 = 59 rows, 21 give 6, and
        // exactly 4 give 1.
        EXPECT_EQ((all.size() + 3) / 4, row.rows);
        // The fifth tile opens row 2 at the left edge.
        if (all.size() > 4) {
            EXPECT_NEAR(all[4]->getPosition().x, 0.05f * area.x, 0.01f);
            EXPECT_GT(all[4]->getPosition().y, all[3]->getPosition().y);
        }
        // The spacer: one row gap high, under the last tile.
        const auto spacer = ency->getPageArea()->get<gui::Group>("spacer");
        ASSERT_TRUE(spacer);
        EXPECT_FALSE(std::dynamic_pointer_cast<PictureTextWidget>(spacer));
        EXPECT_NEAR(spacer->getSize().y, gap, 0.01f);
        // As wide as a full row, from the first tile's left edge to the fourth tile's right edge.
        EXPECT_NEAR(spacer->getSize().x, 0.9f * area.x, 0.01f);
        EXPECT_NEAR(spacer->getPosition().y, all.back()->getPosition().y + side, 0.05f);
    }
    // The buildings' last row holds INSERTER alone.
    open({"buildings"});
    const auto all = tiles();
    // 21 tiles fill five rows of four and leave one over, so the last tile must lie lower than the
    // one before it.
    EXPECT_EQ(all.size() % 4, 1u);
    EXPECT_GT(all.back()->getPosition().y, all[all.size() - 2]->getPosition().y);
}

TEST_F(Lists, EntryRoutesBuildTheEntrysPage) {
    struct Row {
        Route route;
        std::vector<std::string> labels;
    };
    // A component after a complete item route, here "extra", changes nothing on the page. The
    // building's title is the name of the item type that belongs to its preset entity.
    const std::vector<Row> rows = {
        {{"items", "Industry", "IRON_PLATE"}, {tr("IRON_PLATE"), "This item is produced by:"}},
        {{"items", "Industry", "IRON_PLATE", "extra"}, {tr("IRON_PLATE"), "This item is produced by:"}},
        {{"buildings", "VEH_ASS"},
         {tr(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::VEH_ASS)->getTypeEnum()),
          "This item is produced by:"}},
        {{"vehicles", "aerial", "JET"}, {tr("JET"), "This item is produced by:"}},
        {{"resources", "IRON_ORE"}, {tr("IRON_ORE"), tr("This resource can be exploited by") + ":"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.route));
        open(row.route);
        // The page's first labels: an item page goes on below them.
        const std::vector<std::string> labels = labelTexts();
        // Must hold before the range below is built, which would otherwise run past the end of the
        // labels.
        ASSERT_GE(labels.size(), row.labels.size());
        EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + static_cast<long>(row.labels.size())),
                  row.labels);
    }
}

} // namespace
} // namespace ency_test
