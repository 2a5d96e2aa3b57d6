// Item type and item stack pages on the game's own catalogue: their sections, their blocks per
// record kind, and where their widgets sit.
#include "ItemPageSupport.hpp"

#include "Graphics/TGUI/Widget/Panel/Encyclopedia/EncyclopediaStats.hpp"

#include "DataEntity/GeometryInfo.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Utils/MyMaths.hpp"

namespace ency_test {
namespace {

using ItemPages = EncyclopediaTest;
using Tokens = std::vector<std::string>;

// Used for collection rows. outline() folds only neighbouring equal tokens of tiles or yields, and
// here an arrow stands between them, so nine rows stay nine separate triples.
Tokens repeat(std::size_t n, const Tokens& part) {
    Tokens all;
    for (std::size_t i = 0; i < n; ++i)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Tokens concat(std::initializer_list<Tokens> parts) {
    Tokens all;
    for (const Tokens& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Each item is opened twice, as a type and as a silver stack, and both pages must show the same
// blocks after the "This item is used for:" section.
TEST_F(ItemPages, BlocksFollowTheRecordsOfTheKind) {
    const Tokens shape = {"Shape: ", "shape"};
    // groupToken() goes through tr(), so it needs the English table that SetUp loads; the plain
    // literals beside it are that table's English texts.
    const Tokens assembling = concat({{groupToken("Speed factor"), "Available recipes: ", "tiles"}, shape});
    const Tokens row = {"tiles", "arrow", "yields"};
    const Tokens vehicle = {groupToken("Slot number"), groupToken("Time per pixel")};
    struct Row {
        const char* item;
        Tokens blocks;
    };
    // The repeat counts follow the catalogue: the nine rows of MINERAL_DRILL are the nine
    // resources listed in CollectionRowsInCatalogueOrder. The drills give their area as a radius
    // group, the pumps as a drawn shape, which is why a pump has two "shape" tokens. An empty list
    // means that nothing follows the used-for section.
    const std::vector<Row> rows = {
        {"VEH_ASS", assembling},
        {"BUILDING_ASS", assembling},
        {"PARTS_ASS", assembling},
        {"MINERAL_DRILL", concat({{groupToken("Speed factor"), "Collected resources: "},
                                  repeat(9, row),
                                  {"Area collected: ", groupToken("Circle of radius")},
                                  shape})},
        {"VEGETAL_DRILL", concat({{groupToken("Speed factor"), "Collected resources: "},
                                  row,
                                  {"Area collected: ", groupToken("Circle of radius")},
                                  shape})},
        {"TERRAIN_DRILL", concat({{groupToken("Speed factor"), "Collected tiles: "},
                                  repeat(2, row),
                                  {"Area collected: ", groupToken("Circle of radius")},
                                  shape})},
        {"WATER_PUMP",
         concat({{groupToken("Speed factor"), "Collected tiles: "}, row, {"Area collected: ", "shape"}, shape})},
        {"PETROL_PUMP",
         concat({{groupToken("Speed factor"), "Collected resources: "}, row, {"Area collected: ", "shape"}, shape})},
        {"QUALITY_IMPROVER", concat({{"[Improvement probabilities]", groupToken("Speed factor"),
                                      groupToken("Chance factor"), "Available recipes: ", "tiles"},
                                     shape})},
        {"FURNACE", concat({{groupToken("Speed factor"), "Available recipes: ", "tiles"}, shape})},
        {"PAINTER", assembling},
        {"WAREHOUSE", concat({{groupToken("Number storage slot added")}, shape})},
        {"FARM", assembling},
        {"RANCH", assembling},
        {"ORCHARD", assembling},
        {"AQUARIUM", assembling},
        {"CHEST", concat({{groupToken("Number slot")}, shape})},
        {"BELT", shape},
        {"BALANCER", concat({{groupToken("Time per item")}, shape})},
        {"INSERTER", {groupToken("Time per item"), groupToken("Max distance")}},
        {"UNDERGROUND_BELT", shape},
        {"VAN", vehicle},
        {"RAFT", vehicle},
        {"JET", vehicle},
        {"SKIN_GOLD", {"This item can be used as skin"}},
        {"DYE_MULTICOLOR", {"This item can be used as dye"}},
        {"IRON_PLATE", {}},
    };
    // Every item that places a building has its row.
    std::size_t buildings = 0;
    // The loop variable hides the token list of the same name above. Each comparison adds 0 or 1.
    for (const Row& row : rows)
        buildings += DataLoader::tryGetPresetEntityTypeFromItemType(DataLoader::getItemType(row.item)) != nullptr;
    // The rows from VEH_ASS down to UNDERGROUND_BELT place a building; the vehicles, skin, dye and
    // plate after them do not. A new building row needs this number raised.
    EXPECT_EQ(buildings, 21u);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // open() removes the window of the previous row first, so only one encyclopedia is on the
        // manager at a time.
        open(itemRoute(row.item));
        EXPECT_EQ(blocks(outline(*this)), row.blocks);
        // The stack page: the same blocks, each group a line at the stack's quality.
        open(Encyclopedia::getRouteFor(stackOf(row.item, 1, QualityEnum::SILVER)));
        // asGroups() cuts the value off each statistic line, since it depends on the quality. A
        // label with nothing after its colon, such as "Shape: ", passes through unchanged.
        EXPECT_EQ(blocks(asGroups(outline(*this))), row.blocks);
    }
}

TEST_F(ItemPages, SectionsInOrderUnderTheTitleAndPicture) {
    // Takes the value from the catalogue and formats it with the encyclopedia's own function, so
    // no number is fixed here. The energy is dereferenced unchecked: call this only for items that
    // have one.
    const auto energy = [](const char* id) {
        return "Energy: " + encyclopedia::numberText(*DataLoader::getItemType(id)->getEnergy());
    };
    struct Row {
        std::string name;
        Route route;
        Tokens top;
    };
    // Only the start of each page is listed. The first "tiles" is the picture under the title. A
    // section without content keeps its title as a "(hidden)" token with no tiles after it, as
    // SAND shows.
    const std::vector<Row> rows = {
        {"a fuel: its energy right under the picture",
         itemRoute("COAL"),
         {tr("COAL"), "tiles", energy("COAL"), "This item is produced by:", "tiles",
          "This item is produced in:", "tiles", "This item is used for:", "tiles"}},
        {"a ground tile's product",
         itemRoute("SAND"),
         {tr("SAND"), "tiles", "This item is produced by:", "tiles", "This item is produced in: (hidden)",
          "This item is used for:", "tiles"}},
        {"a fuel's stack: the maximum stack first",
         Encyclopedia::getRouteFor(stackOf("COAL", 3)),
         {tr("COAL"), "tiles", "Number per stack: " + std::to_string(DataLoader::getItemType("COAL")->getMaxStack()),
          energy("COAL"), "This item is produced by:", "tiles", "This item is produced in:", "tiles",
          "This item is used for:", "tiles"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open(row.route);
        const Tokens all = outline(*this);
        // Must stop the test on a shorter page, because the range built next would run past the
        // end of the tokens.
        ASSERT_GE(all.size(), row.top.size());
        EXPECT_EQ(Tokens(all.begin(), all.begin() + static_cast<long>(row.top.size())), row.top);
    }
}

// The item's collector tiles lead to the collectors' item pages, in the entity kinds' order.
TEST_F(ItemPages, CollectorsFromResourcesAndGroundTiles) {
    struct Row {
        const char* item;
        std::vector<Route> collectors;
    };
    // STONE has two collectors, so it also checks their order; IRON_PLATE has none, so its title
    // must be hidden and no tile may match.
    const std::vector<Row> rows = {
        {"STONE", {itemRoute("MINERAL_DRILL"), itemRoute("TERRAIN_DRILL")}},
        {"SAND", {itemRoute("TERRAIN_DRILL")}},
        {"WATER_BARREL", {itemRoute("WATER_PUMP")}},
        {"LOG", {itemRoute("VEGETAL_DRILL")}},
        {"IRON_PLATE", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        open(itemRoute(row.item));
        // findLabel() ignores visibility, so the title is found even when it is hidden.
        const auto title = findLabel(*this, "This item is produced by:");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->isVisible(), !row.collectors.empty());
        // Kept as a number because the clicks below replace the page this title belongs to;
        // reopening the same item gives the same layout, so it stays valid.
        const float bottom = title->getPosition().y + title->getSize().y;
        std::vector<Route> routes;
        // tiles() is asked again on every turn: a click leads to another page and open() builds
        // new widgets, so only the index carries over.
        for (std::size_t i = 0; i < tiles().size(); ++i) {
            // The collector grid is the row of tiles 5 % under the title.
            const auto tile = tiles()[i];
            // With an inner height of 800 the row starts 40 below the title; half a pixel of
            // rounding is allowed.
            if (std::abs(tile->getPosition().y - (bottom + 0.05f * ency->getPageArea()->getInnerSize().y)) > 0.5f)
                continue;
            click(*tile);
            routes.push_back(ency->getCurrentRoute());
            // Back to the item's page, so that the next index counts over the same tiles.
            open(itemRoute(row.item));
        }
        EXPECT_EQ(routes, row.collectors);
    }
}

// An item that nothing collects, makes or uses: three hidden titles that keep their height and
// gaps, then the blocks.
TEST_F(ItemPages, HiddenTitlesKeepTheirPlace) {
    // The item is found by opening pages in turn and reading their titles, so the test names no
    // item that a catalogue change could give a use.
    std::shared_ptr<const ItemType> lonely;
    for (const auto& [id, it] : DataLoader::getItemTypes()) {
        open(Encyclopedia::getRouteFor(it));
        const auto labels = page<gui::Label>();
        // The prefix test comes first and guards back(), which must not be called on an empty
        // text.
        if (std::none_of(labels.begin(), labels.end(), [](const auto& l) {
                const std::string text = l->getText().toStdString();
                return text.rfind("This item is", 0) == 0 && text.back() == ':' && l->isVisible();
            })) {
            lonely = it;
            break;
        }
    }
    // Without such an item the test fails instead of passing with nothing checked.
    ASSERT_TRUE(lonely) << "every item is collected, made or used";
    SCOPED_TRACE(lonely->getTypeEnum());
    open(Encyclopedia::getRouteFor(lonely));
    // Index 0 is the title, 1 the picture, 2 to 4 the three section titles and 5 the first block,
    // if there is one. An energy line would come in at index 2, where the loop expects a hidden
    // title.
    const auto& w = ency->getPageArea()->getWidgetsRef();
    ASSERT_GE(w.size(), 5u);
    const float gap = 0.02f * ency->getPageArea()->getInnerSize().y;
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_FALSE(w[i]->isVisible()) << i;
        EXPECT_GT(w[i]->getSize().y, 0.f) << i;
        // The first turn measures from the picture's bottom edge, the later ones from the hidden
        // title before. With an inner height of 800 the gap is 16.
        EXPECT_NEAR(w[i]->getPosition().y, w[i - 1]->getPosition().y + w[i - 1]->getSize().y + gap, 0.5f) << i;
        EXPECT_NEAR(w[i]->getPosition().x, 0.02f * ency->getPageArea()->getInnerSize().x, 0.5f) << i;
    }
    // An item without blocks ends at the third title, and then there is no widget 5 to measure.
    if (w.size() > 5) {
        EXPECT_NEAR(w[5]->getPosition().y, w[4]->getPosition().y + w[4]->getSize().y + gap, 0.5f);
    }
}

// The quality groups and the probability table of the type page, and the footprint beside its label.
TEST_F(ItemPages, GroupsAndShapesOfTheImproverAndTheDrills) {
    open(itemRoute("QUALITY_IMPROVER"));
    // Any tiles among these are skipped below, which leaves the probability table and the quality
    // groups in page order.
    const auto groups = page<gui::Group>();
    std::vector<std::string> first;
    for (const auto& g : groups)
        if (!std::dynamic_pointer_cast<PictureTextWidget>(g))
            first.push_back(token(*g));
    EXPECT_EQ(first, (Tokens{"[Improvement probabilities]", groupToken("Speed factor"), groupToken("Chance factor")}));

    // The type page's table is built with the factor 1.
    const auto table = std::find_if(groups.begin(), groups.end(),
                                    [](const auto& g) { return token(*g) == "[Improvement probabilities]"; });
    // Stops here if the table is absent, since the end iterator must not be dereferenced.
    ASSERT_NE(table, groups.end());
    const auto lines = (*table)->getWidgetsRef();
    EXPECT_EQ(std::dynamic_pointer_cast<gui::Label>(lines[1])->getText().toStdString(), "No quality => Gold : 5%");
    EXPECT_EQ(std::dynamic_pointer_cast<gui::Label>(lines[4])->getText().toStdString(),
              "No quality => No quality : 50%");

    // Footprint: 5 % of the width per tile, the height in proportion, beside the "Shape: " label.
    for (const char* id : {"TERRAIN_DRILL", "WATER_PUMP", "CHEST"}) {
        SCOPED_TRACE(id);
        open(itemRoute(id));
        const auto shapes = page<ShapeVisu>();
        ASSERT_FALSE(shapes.empty());
        // A pump's page also draws its collected area, and that shape comes before the footprint,
        // so the last one is taken.
        const auto footprint = shapes.back();
        const auto pet = DataLoader::tryGetPresetEntityTypeFromItemType(DataLoader::getItemType(id));
        // Width and height of the building in tiles, worked out from the tiles of its reference
        // sheet.
        const sf::Vector2u extent =
            MyMaths::getTileSizeAbs(pet->getTileableInfo()->getRefTileSheet().getRelativesTiles());
        const gui::Vector2f area = ency->getPageArea()->getInnerSize();
        // For example, 3 by 2 tiles on an area 1000 wide give a width of 150 and a height of 150 *
        // 2 / 3 = 100.
        EXPECT_NEAR(footprint->getSize().x, 0.05f * area.x * static_cast<float>(extent.x), 0.05f);
        EXPECT_NEAR(footprint->getSize().y,
                    footprint->getSize().x * static_cast<float>(extent.y) / static_cast<float>(extent.x), 0.05f);
        const auto label = findLabel(*this, "Shape: ");
        ASSERT_TRUE(label);
        EXPECT_NEAR(footprint->getPosition().x, label->getPosition().x + label->getSize().x, 0.05f);
        EXPECT_NEAR(footprint->getPosition().y, label->getPosition().y, 0.05f);
    }
}

// Collection rows: the resources in the catalogue's order, each time per item in its largest unit.
TEST_F(ItemPages, CollectionRowsInCatalogueOrder) {
    open(itemRoute("MINERAL_DRILL"));
    std::vector<std::string> sources;
    // Filled in page order like the sources, so equal positions belong together: DIAMOND is
    // seventh in both lists and takes "1h".
    std::vector<std::string> yields;
    for (const auto& tile : tiles()) {
        const auto texts = tileTexts(*tile);
        // A "stats" layer marks a time per item. Otherwise a named tile counts as a source only if
        // it is narrower than 16 % of the page, which leaves out the larger ones. In both cases
        // the text wanted is in the last text layer.
        if (tile->getPictureText().getLayerIndexById("stats"))
            yields.push_back(texts.back());
        else if (tile->getPictureText().getLayerIndexById("name") &&
                 tile->getSize().x < 0.16f * ency->getPageArea()->getInnerSize().x)
            sources.push_back(texts.back());
    }
    Tokens resources;
    for (const char* id : {"ROCK", "IRON_ORE", "COPPER_ORE", "GOLD", "COAL", "BAUXITE", "DIAMOND", "CLAY", "URANIUM"})
        resources.push_back(tr(id));
    EXPECT_EQ(sources, resources);
    // Steps at 20 ms: 6000 steps are 2 minutes, 180000 an hour.
    EXPECT_EQ(yields, (Tokens{"2m", "2m", "4m", "6m", "2m", "6m", "1h", "4m", "6m"}));

    open(itemRoute("TERRAIN_DRILL"));
    // The vector is used again, and the nine resources left in it would otherwise come before the
    // ground tiles.
    sources.clear();
    for (const auto& tile : tiles())
        if (!tile->getPictureText().getLayerIndexById("stats") &&
            tile->getSize().x < 0.16f * ency->getPageArea()->getInnerSize().x)
            sources.push_back(tileTexts(*tile).back());
    // Two ground tiles, matching the two rows expected for this drill in the blocks test. Their
    // text ids are "Sand" and "Stone", distinct from the item ids SAND and STONE.
    EXPECT_EQ(sources, (Tokens{tr("Sand"), tr("Stone")}));
}

} // namespace
} // namespace ency_test
