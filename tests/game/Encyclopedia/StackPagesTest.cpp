// Item stack pages: the figures at the stack's own quality, what of the stack shows, and where
// every tile of the item pages leads.
#include "ItemPageSupport.hpp"

#include "Graphics/TGUI/Widget/Panel/Encyclopedia/EncyclopediaStats.hpp"

#include "DataEntity/EntityType.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Utils/FunctionToString.hpp"

#include <sstream>

namespace ency_test {
namespace {

using StackPages = EncyclopediaTest;
using Tokens = std::vector<std::string>;

// True when every text of expected comes in the page's labels, in this order.
::testing::AssertionResult inOrder(const Tokens& labels, const Tokens& expected) {
    // The cursor moves only forward, so unrelated labels between two expected texts are skipped,
    // while a text that comes too early counts as missing. An empty expected list succeeds at
    // once.
    auto at = labels.begin();
    for (const std::string& e : expected) {
        at = std::find(at, labels.end(), e);
        if (at == labels.end())
            return ::testing::AssertionFailure() << "missing or out of order: \"" << e << "\"";
        // Steps past the match so that one label cannot answer for two equal entries of expected.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Every label of the page and of its groups.
Tokens allLabelTexts(const gui::Container& c) {
    Tokens texts;
    for (const auto& w : c.getWidgetsRef()) {
        if (const auto label = std::dynamic_pointer_cast<gui::Label>(w))
            texts.push_back(label->getText().toStdString());
        else if (const auto group = std::dynamic_pointer_cast<gui::Group>(w);
                 group && !std::dynamic_pointer_cast<PictureTextWidget>(w)) {
            // The inner texts go in where the group stands among its siblings, which keeps the
            // order that inOrder relies on. A PictureTextWidget is left out, so the texts drawn on
            // a tile do not mix with the page's labels.
            const Tokens inner = allLabelTexts(*group);
            texts.insert(texts.end(), inner.begin(), inner.end());
        }
    }
    return texts;
}

TEST_F(StackPages, FiguresAtTheStackQuality) {
    // The jet's slot number and base time come from the loaded data, so the JET rows check the
    // page against that data: the full time without quality, half of it at GOLD.
    const auto jet = DataLoader::tryGetVehicleTypeFromItemType(DataLoader::getItemType("JET"));
    const sf::Time jetBase = jet->getTimePerPxl(std::nullopt);
    // One stack to open. A quality of nullopt means a stack without quality, and lines is an
    // ordered selection of the page's labels, not the whole page.
    struct Row {
        const char* item;
        std::optional<QualityEnum> quality;
        Tokens lines;
    };
    // Texts must match whole, trailing spaces included. The improver rows show how the chance
    // factor scales the table: 5% towards Gold becomes 7.5% at the factor 1.50, and 50% for
    // staying without quality becomes 100% at the factor 2.00.
    const std::vector<Row> rows = {
        {"INSERTER", std::nullopt, {"Time per item: 1.00s", "Max distance: 1"}},
        {"INSERTER", QualityEnum::BRONZE, {"Time per item: 900ms", "Max distance: 2"}},
        {"INSERTER", QualityEnum::SILVER, {"Time per item: 740ms", "Max distance: 3"}},
        {"INSERTER", QualityEnum::GOLD, {"Time per item: 500ms", "Max distance: 4"}},
        {"CHEST", QualityEnum::SILVER, {tr("Number slot") + ": 37"}},
        {"BALANCER", QualityEnum::GOLD, {"Time per item: 1.00s"}},
        {"WAREHOUSE", QualityEnum::BRONZE, {tr("Number storage slot added") + ": 2"}},
        {"FURNACE", std::nullopt, {"Speed factor: 1.00", "Available recipes: "}},
        {"QUALITY_IMPROVER",
         std::nullopt,
         {"Improvement probabilities", "No quality => Gold : 5%", "No quality => No quality : 50%",
          "Speed factor: 1.00", "Chance factor: 1.00"}},
        {"QUALITY_IMPROVER",
         QualityEnum::SILVER,
         {"No quality => Gold : 7.5%", "Gold => Gold : 100%", "Speed factor: 1.50", "Chance factor: 1.50"}},
        // The table at the factor 2: both lines reach 100.
        {"QUALITY_IMPROVER",
         QualityEnum::GOLD,
         {"No quality => No quality : 100%", "Bronze => Bronze : 100%", "Speed factor: 2.00", "Chance factor: 2.00"}},
        {"MINERAL_DRILL", QualityEnum::BRONZE, {"Speed factor: 1.25", "Area collected: ", "Circle of radius: 825.00"}},
        {"MINERAL_DRILL", QualityEnum::GOLD, {"Speed factor: 2.00", "Area collected: ", "Circle of radius: 1500.00"}},
        {"PARTS_ASS", QualityEnum::BRONZE, {"Speed factor: 1.10", "Available recipes: "}},
        {"JET", QualityEnum::GOLD, {"Time per pixel: " + timeToStringAll(jetBase / 2.f)}},
        {"JET",
         std::nullopt,
         {"Slot number: " + std::to_string(jet->getNbSlotMax(std::nullopt)),
          "Time per pixel: " + timeToStringAll(jetBase)}},
    };
    for (const Row& row : rows) {
        // The trace writes -1 for a stack without quality, so the repeated item names can be told
        // apart in a failure.
        SCOPED_TRACE(std::string(row.item) + " " + std::to_string(row.quality ? int(*row.quality) : -1));
        open(Encyclopedia::getRouteFor(stackOf(row.item, 1, row.quality)));
        EXPECT_TRUE(inOrder(allLabelTexts(*ency->getPageArea()), row.lines));
        // Every text of the page is dark on the book, the statistic lines included.
        const auto black = manager().getTheme().getRenderer("LabelBlack");
        // The comparison is with the theme's own renderer data. getSharedRenderer reads it without
        // detaching the label, whereas getRenderer would give the label a private copy that no
        // longer compares equal.
        for (const auto& label : page<gui::Label>())
            EXPECT_EQ(label->getSharedRenderer()->getData(), black) << label->getText().toStdString();
    }
}

// A tile-matrix collector shows its shape whatever the quality, and never a radius.
TEST_F(StackPages, TileMatrixAreaIsTheSameAtEveryQuality) {
    std::vector<gui::Vector2f> sizes;
    for (const auto quality : encyclopedia::qualitiesShown) {
        open(Encyclopedia::getRouteFor(stackOf("WATER_PUMP", 1, quality)));
        const auto shapes = page<ShapeVisu>();
        // Stops the test here when the count differs, because front() below needs at least one
        // shape. The size and the place are checked on the first of the two.
        ASSERT_EQ(shapes.size(), 2u);
        sizes.push_back(shapes.front()->getSize());
        // Searches inside the text, since a radius line goes on with its number and would never
        // equal the bare words.
        for (const std::string& text : labelTexts())
            EXPECT_EQ(text.find("Circle of radius"), std::string::npos) << text;
        // The area beside its label.
        const auto label = findLabel(*this, "Area collected: ");
        ASSERT_TRUE(label);
        EXPECT_NEAR(shapes.front()->getPosition().y, label->getPosition().y, 0.05f);
    }
    // Sizes are compared exactly with that of the first quality, so a shape scaled by the quality
    // would fail from the second entry on.
    for (const auto& size : sizes)
        EXPECT_EQ(size, sizes.front());
}

// The page tree: kind, text, place, size and visibility of every widget, groups included.
void describeTree(const gui::Container& c, std::ostringstream& out, std::size_t skip) {
    // The skip index counts the direct children of the given container. Nested calls pass the
    // largest size_t, which no index reaches, so nothing is left out inside groups.
    const auto& w = c.getWidgetsRef();
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (i == skip)
            continue;
        // The stream keeps its default precision of six significant digits, so smaller differences
        // in place or size do not show in the text.
        out << token(*w[i]) << " @" << w[i]->getPosition().x << "," << w[i]->getPosition().y << " " << w[i]->getSize().x
            << "x" << w[i]->getSize().y << (w[i]->isVisible() ? "" : " hidden") << "\n";
        // A PictureTextWidget gets its own line above, but its content is not described, so a
        // change inside such a tile leaves the text equal.
        if (const auto* group = dynamic_cast<const gui::Group*>(w[i].get());
            group && !dynamic_cast<const PictureTextWidget*>(w[i].get()))
            describeTree(*group, out, static_cast<std::size_t>(-1));
    }
}

std::string treeWithoutPicture(const EncyclopediaTest& t) {
    std::ostringstream out;
    // The picture tile is the second widget, under the title.
    describeTree(*t.ency->getPageArea(), out, 1);
    return out.str();
}

// The first variant, a single bronze chest, gives the reference. The others change either the
// count or one metadata field, and their pages must describe to the same text once the picture
// tile is skipped.
TEST_F(StackPages, MetadataAndCountChangeOnlyThePictureTile) {
    const auto chest = DataLoader::getItemType("CHEST");
    MetaDataItem base;
    // Every variant keeps this quality, because the figures on the page depend on it: the chest
    // shows 33 slots here and 37 at SILVER.
    base.m_quality = MetaDataItem::Quality{QualityEnum::BRONZE};
    std::vector<ItemStack> variants;
    variants.emplace_back(ItemTypeMetaData(chest, base), 1);
    variants.emplace_back(ItemTypeMetaData(chest, base), 0);
    variants.emplace_back(ItemTypeMetaData(chest, base), chest->getMaxStack() + 1000);
    // Each pass starts from a fresh copy of base and sets a single field, so a failure points to
    // one kind of metadata.
    for (int part = 0; part < 4; ++part) {
        MetaDataItem md = base;
        if (part == 0)
            md.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD};
        if (part == 1)
            md.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::RED};
        if (part == 2)
            md.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::FURNACE};
        if (part == 3)
            md.m_unsalable = MetaDataItem::Unsalable{};
        variants.emplace_back(ItemTypeMetaData(chest, md), 1);
    }
    open(Encyclopedia::getRouteFor(variants.front()));
    const std::string reference = treeWithoutPicture(*this);
    const std::vector<std::string> referencePicture = tileTexts(*tiles().front());
    // Proves that the reference really holds the bronze figure; otherwise pages that all lacked it
    // would still compare equal.
    EXPECT_NE(reference.find(tr("Number slot") + ": 33"), std::string::npos);
    for (std::size_t v = 1; v < variants.size(); ++v) {
        // The index names the variant: 1 is the count 0, 2 the count above the maximum, then 3
        // skin, 4 dye, 5 entity target and 6 unsalable.
        SCOPED_TRACE(v);
        open(Encyclopedia::getRouteFor(variants[v]));
        EXPECT_EQ(treeWithoutPicture(*this), reference);
    }
}

// The tile shows the stack's own count; "Number per stack" the item's maximum.
TEST_F(StackPages, CountsShowAsTheyAre) {
    const auto plate = DataLoader::getItemType("IRON_PLATE");
    const std::string perStack = "Number per stack: " + std::to_string(plate->getMaxStack());
    // The last count lies 1000 above the item's maximum, so a page that clamped the count to a
    // full stack would fail.
    for (const unsigned int count : {0u, 1u, plate->getMaxStack() + 1000u}) {
        SCOPED_TRACE(count);
        open(Encyclopedia::getRouteFor(ItemStack(plate, count)));
        const auto texts = tileTexts(*tiles().front());
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(count)), texts.end());
        // The third outline entry must stay the same for the three counts, since it comes from the
        // item type and not from the stack.
        EXPECT_EQ(outline(*this).at(2), perStack);
    }
}

// A link may name a resource kind as its target: the page shows, the tile without that mark.
TEST_F(StackPages, ResourceTargetThroughALink) {
    open(Encyclopedia::getRouteFor(stackOf("MINERAL_DRILL", 1)));
    const std::string plain = treeWithoutPicture(*this);
    // Taken as a number before the next route opens, because tiles() then gives the tiles of the
    // new page.
    const std::size_t plainLayers = tiles().front()->getPictureText().getNbLayer();

    MetaDataItem md;
    md.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::IRON};
    const ItemStack target(ItemTypeMetaData(DataLoader::getItemType("MINERAL_DRILL"), md), 1);
    open(Encyclopedia::getRouteFor(target));
    // Guards the front() calls below: a link that opened no page would leave no tile to read.
    ASSERT_FALSE(tiles().empty());
    EXPECT_EQ(outline(*this).front(), tr("MINERAL_DRILL"));
    EXPECT_EQ(treeWithoutPicture(*this), plain);
    // An equal layer count means that the target added no picture of its own to the tile.
    EXPECT_EQ(tiles().front()->getPictureText().getNbLayer(), plainLayers);
}

// Every tile of six pages, clicked through the root: only item type, recipe and resource pages open.
TEST_F(StackPages, TilesLeadToTypeRecipeAndResourcePagesOnly) {
    // Three items, each opened once as a plain item page and once as a stack of five at GOLD, make
    // the six pages.
    std::vector<Route> pages;
    for (const char* id : {"FURNACE", "MINERAL_DRILL", "JET"}) {
        pages.push_back(itemRoute(id));
        pages.push_back(Encyclopedia::getRouteFor(stackOf(id, 5, QualityEnum::GOLD)));
    }
    for (const Route& route : pages) {
        SCOPED_TRACE(describe(route));
        open(route);
        const std::size_t n = tiles().size();
        // With a single tile the final check would read 0 == 0 and pass without any link having
        // been followed.
        ASSERT_GT(n, 1u);
        std::size_t opened = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // The tile is fetched again by index on each pass, since the previous pass left the
            // page and loaded it again.
            const auto tile = tiles().at(i);
            click(*tile);
            const Route now = ency->getCurrentRoute();
            // An unchanged route means the tile leads nowhere. The count after the loop allows
            // exactly one such tile per page.
            if (now == route)
                continue; // the picture tile
            ++opened;
            ASSERT_FALSE(now.empty());
            // The length is part of the check: item and recipe routes have three parts, resource
            // routes two.
            const bool item = now[0] == "items" && now.size() == 3;
            const bool recipe = now[0] == "recipes" && now.size() == 3;
            const bool resource = now[0] == "resources" && now.size() == 2;
            EXPECT_TRUE(item || recipe || resource) << i << ": " << describe(now);
            // Returns to the starting page, so that the next index refers to the same set of
            // tiles.
            ency->loadRoute(route);
        }
        EXPECT_EQ(opened, n - 1);
    }
}

} // namespace
} // namespace ency_test
