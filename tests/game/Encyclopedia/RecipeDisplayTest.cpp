// Recipe display groups on hand-made recipes: rows of merged stacks, the duration bar, the
// energy label and the item to improve, and the re-flow when the width changes.
#include "EncyclopediaSupport.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Graphics/getGui.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <gui/Label.hpp>
#include <gui/ProgressBar.hpp>

namespace ency_test {
namespace {

// Fixture for groups built from recipes without opening a page. A test builds a group, puts it in
// a holder of known width with place(), measures it and takes the holder out of the root again.
// The helpers turn a group into plain lists that can be compared with a table of expectations.
class RecipeDisplay : public EncyclopediaTest {
protected:
    // The group placed in the root at a known width.
    std::shared_ptr<gui::Group> place(const std::shared_ptr<gui::Group>& group, float width) {
        // The group takes its measures from the width of its parent, so the holder decides them.
        // The height is just large enough not to matter. Each call replaces the member, and
        // TearDown knows the last holder alone: a test that places several groups has to remove
        // each holder before the next call.
        holder = gui::Group::create({width, 2000.f});
        holder->add(group);
        root().add(holder);
        return group;
    }
    void TearDown() override {
        // The holder is null if the test stopped before its first place(). Otherwise this covers
        // the tests that don't remove it themselves and those that an ASSERT ended early.
        if (holder)
            root().remove(holder);
        EncyclopediaTest::TearDown();
    }

    // Builds an inventory from item ids and counts. A count may exceed one stack: 150 gears are
    // spread over two. What the inventory did with the items isn't checked here, so a test that
    // relies on the number of entries has to check it.
    static Inventory stacks(std::initializer_list<std::pair<const char*, unsigned int>> items) {
        Inventory inventory;
        for (const auto& [id, nb] : items) {
            ItemStack is(DataLoader::getItemType(id), nb);
            inventory.addAllYouCanOf(is);
        }
        return inventory;
    }

    // The tiles of one row, by name.
    static std::vector<PictureTextWidget::Ptr> row(const gui::Group& group, const std::string& prefix) {
        std::vector<PictureTextWidget::Ptr> found;
        // The tiles are named by the prefix and a running number from 0, and the count found so
        // far is the next number to ask for. The loop ends at the first name without a tile, so a
        // gap in the numbering would hide the tiles after it.
        while (auto tile = group.get<PictureTextWidget>(gui::String(prefix + std::to_string(found.size()))))
            found.push_back(tile);
        return found;
    }

    // The kinds of the group's elements from the top: "inputs", "outputs", "bar", "label", "itToImprove".
    static std::vector<std::string> elements(const gui::Group& group) {
        std::vector<std::string> kinds;
        for (const auto& w : group.getWidgetsRef()) {
            // The item to improve is recognised by its name before the cast to Group is tried, so
            // that a tile which is itself a group isn't taken for a row. Rows are told apart by
            // their first tile. Anything else gives "?", which no expected list contains, so an
            // unexpected widget fails the comparison.
            if (std::dynamic_pointer_cast<gui::ProgressBar>(w))
                kinds.push_back("bar");
            else if (std::dynamic_pointer_cast<gui::Label>(w))
                kinds.push_back("label");
            else if (w->getWidgetName() == "itToImprove")
                kinds.push_back("itToImprove");
            else if (auto g = std::dynamic_pointer_cast<gui::Group>(w))
                kinds.push_back(g->get("input0") ? "inputs" : g->get("output0") ? "outputs" : "?");
            else
                kinds.push_back("?");
        }
        return kinds;
    }

    std::shared_ptr<gui::Group> holder;
};

// Recomputes the row geometry from the width and compares it tile by tile. The padding p is 4 % of
// the width, and n tiles have n + 1 paddings. With four stacks at width 400, p is 16 and a side is
// (400 - 5 * 16) / 4 = 80.
TEST_F(RecipeDisplay, RowsOfStacksAreCentredBandsOfEqualTiles) {
    struct Row {
        std::string name;
        Inventory inputs;
        std::vector<unsigned int> counts;
        float divisor;
    };
    // The divisor is the number of stacks but at least 3, so that one or two tiles don't grow to
    // fill the row. One stack at width 400 gives (400 - 2 * 16) / 3, about 122.7, instead of 368.
    const std::vector<Row> rows = {
        {"one stack", stacks({{"GEAR", 2}}), {2}, 3},
        {"two stacks", stacks({{"GEAR", 2}, {"SCREW", 4}}), {2, 4}, 3},
        {"four stacks", stacks({{"GEAR", 1}, {"SCREW", 2}, {"NAIL", 3}, {"PIPE", 4}}), {1, 2, 3, 4}, 4},
        {"five stacks",
         stacks({{"GEAR", 1}, {"SCREW", 2}, {"NAIL", 3}, {"PIPE", 4}, {"WHEEL", 5}}),
         {1, 2, 3, 4, 5},
         5},
        // 150 gears fill two stacks of 100 and 50: one tile.
        {"merged", stacks({{"GEAR", 150}, {"SCREW", 1}}), {150, 1}, 3},
    };
    const float W = 400;
    const float p = 0.04f * W;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.inputs.getItemsWithoutConstraint().size(), r.counts.size());
        // The outputs are left empty so that the group holds just the row under test and the bar.
        auto recipe = std::make_shared<const Recipe>(RecipeEnum{}, r.inputs, Inventory(), 100);
        auto group = place(getGUI(recipe), W);
        EXPECT_EQ(elements(*group), (std::vector<std::string>{"inputs", "bar"}));
        const auto tiles = row(*group, "input");
        ASSERT_EQ(tiles.size(), r.counts.size());
        const auto n = static_cast<float>(tiles.size());
        const float l = (W - (n + 1) * p) / r.divisor;
        // The band is the tiles with a padding on both sides, centred in the width; the last p
        // steps from its edge to the first tile. For one stack: 200 - (16 + 138.7) / 2 + 16 =
        // 138.7, which puts the middle of the tile at 200. For four stacks the band is 400 wide
        // and the first tile starts at 16.
        const float bandLeft = W / 2 - (p + n * (l + p)) / 2 + p;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_NEAR(tiles[i]->getSize().x, l, 0.01f);
            EXPECT_NEAR(tiles[i]->getSize().y, l, 0.01f);
            EXPECT_NEAR(tiles[i]->getPosition().x, bandLeft + float(i) * (l + p), 0.01f);
        }
        if (r.divisor > 3) {
            // From three stacks on the band fills the row: p from each edge.
            EXPECT_NEAR(tiles.front()->getPosition().x, p, 0.01f);
            EXPECT_NEAR(tiles.back()->getPosition().x + l, W - p, 0.01f);
        }
        // The row sits one padding below the top, the bar one padding below the row.
        const auto inputs = group->get("inputs");
        ASSERT_TRUE(inputs && group->get("barDuration"));
        EXPECT_NEAR(inputs->getPosition().y, p, 0.01f);
        EXPECT_NEAR(inputs->getSize().y, l, 0.01f);
        // The row is one tile high, so the bar's top follows from the side: with four stacks at
        // width 400 it is 16 + 80 + 16 = 112.
        EXPECT_NEAR(group->get("barDuration")->getPosition().y, p + l + p, 0.01f);
        root().remove(holder);
    }
}

// Compares the elements of each recipe kind from the top and checks that they are stacked without
// overlap. An empty inventory adds no element at all, which the row without inputs shows: the bar
// is then the first one.
TEST_F(RecipeDisplay, ElementsInTheOrderOfTheirKind) {
    const Inventory in = stacks({{"IRON_ORE", 2}});
    const Inventory out = stacks({{"IRON_PLATE", 1}});
    struct Row {
        std::string name;
        std::function<std::shared_ptr<gui::Group>()> make;
        std::vector<std::string> kinds;
    };
    const std::vector<Row> rows = {
        {"assembling",
         [&] { return getGUI(std::make_shared<const Recipe>(RecipeEnum{}, in, out, 50)); },
         {"inputs", "bar", "outputs"}},
        {"assembling without inputs",
         [&] { return getGUI(std::make_shared<const Recipe>(RecipeEnum{}, Inventory(), out, 50)); },
         {"bar", "outputs"}},
        {"furnace",
         [&] { return getGUI(std::make_shared<const FurnaceRecipe>(FurnaceRecipeEnum{}, in, out, 50, 12)); },
         {"inputs", "bar", "label", "outputs"}},
        {"quality",
         [&] {
             // The inserter is the item to improve and the ore is an ordinary input. This kind of
             // recipe shows no outputs, so the bar comes last.
             return getGUI(std::make_shared<const QualityRecipe>(QualityRecipeEnum{},
                                                                 DataLoader::getItemType("INSERTER"), in, 50));
         },
         {"itToImprove", "inputs", "bar"}},
    };
    const float W = 500;
    const float p = 0.04f * W;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto group = place(r.make(), W);
        EXPECT_EQ(elements(*group), r.kinds);
        // Each element one padding below the one above; the group ends one padding below the last.
        float expectedTop = p;
        // Each position is derived from the measured bottom of the element before it and not from
        // a fixed number, so the loop holds for elements of any height. After the last one,
        // expectedTop is the height the group must have.
        for (const auto& w : group->getWidgetsRef()) {
            EXPECT_NEAR(w->getPosition().y, expectedTop, 0.01f) << w->getWidgetType().toStdString();
            expectedTop = w->getPosition().y + w->getSize().y + p;
        }
        EXPECT_NEAR(group->getSize().y, expectedTop, 0.01f);
        EXPECT_EQ(group->get("output0") != nullptr, r.name != "quality" && r.kinds.back() == "outputs");
        if (r.name == "furnace") {
            const auto label = group->get<gui::Label>("labelEnergy");
            ASSERT_TRUE(label);
            EXPECT_EQ(label->getText(), "Energy: 12");
        }
        if (r.name == "quality") {
            const auto it = group->get("itToImprove");
            // At width 500 the item is a square of 150 with its left edge at 175, which leaves 175
            // on the right: it is centred.
            EXPECT_NEAR(it->getSize().x, 0.3f * W, 0.01f);
            EXPECT_NEAR(it->getSize().y, 0.3f * W, 0.01f);
            EXPECT_NEAR(left(*it), 0.35f * W, 0.01f);
        }
        root().remove(holder);
    }
}

TEST_F(RecipeDisplay, TheBarIsFullAndReadsTheDuration) {
    // Fifty frames make a second, so 15000 frames are 300 s, written 5m 0s, and 180000 are 3600 s,
    // written 1h 0m 0s. Zero parts after the first unit stay in the text. Below a minute the
    // format changes to seconds with two decimals.
    const std::vector<std::pair<unsigned int, std::string>> rows = {
        {15000, "5m 0s"}, {180000, "1h 0m 0s"}, {1080000, "6h 0m 0s"}, {50, "1.00s"}};
    for (const auto& [nbFrame, text] : rows) {
        SCOPED_TRACE(text);
        auto group = place(
            getGUI(std::make_shared<const Recipe>(RecipeEnum{}, stacks({{"GEAR", 1}}), Inventory(), nbFrame)), 300);
        const auto bar = group->get<gui::ProgressBar>("barDuration");
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->getText(), text);
        // The bar shows a length of time and not progress, so its value stands at the maximum from
        // the start.
        EXPECT_EQ(bar->getValue(), bar->getMaximum());
        EXPECT_NEAR(bar->getSize().x, 0.9f * 300, 0.01f);
        EXPECT_FLOAT_EQ(bar->getSize().y, 40);
        EXPECT_NEAR(left(*bar), 0.05f * 300, 0.01f);
        root().remove(holder);
    }
}

// At width 600 the padding is 24 and an input tile 120, so the tops are 24, 168 and 232. At 300
// they are 12, 84 and 136. The bar's height is the one measure that doesn't scale, hence (232 -
// 40) / 2 + 40 = 136 for the outputs.
TEST_F(RecipeDisplay, HalvingTheWidthHalvesGapsTilesAndBar) {
    auto recipe = std::make_shared<const Recipe>(
        RecipeEnum{}, stacks({{"GEAR", 1}, {"SCREW", 2}, {"NAIL", 3}, {"PIPE", 4}}), stacks({{"ENGINE", 1}}), 500);
    auto group = place(getGUI(recipe), 600);
    // Horizontal values (tile positions and sides, the bar's width) and the elements' tops.
    const auto measure = [&group] {
        std::pair<std::vector<float>, std::vector<float>> values;
        for (const auto& w : group->getWidgetsRef()) {
            values.second.push_back(w->getPosition().y);
            if (std::dynamic_pointer_cast<gui::ProgressBar>(w))
                values.first.push_back(w->getSize().x);
            else if (auto g = std::dynamic_pointer_cast<gui::Group>(w))
                for (const auto& tile : g->getWidgetsRef()) {
                    values.first.push_back(tile->getPosition().x);
                    values.first.push_back(tile->getSize().x);
                    values.first.push_back(tile->getSize().y);
                }
        }
        return values;
    };
    const auto [wideX, wideTops] = measure();
    // Has to be read before the holder is resized, since the group then changes its height in
    // place.
    const float wideHeight = group->getSize().y;
    // Only the holder is resized. The group must follow by itself, without being rebuilt, which is
    // what the second measurement shows.
    holder->setSize({300.f, 2000.f});
    const auto [narrowX, narrowTops] = measure();
    ASSERT_EQ(wideX.size(), narrowX.size());
    for (std::size_t i = 0; i < wideX.size(); ++i)
        EXPECT_NEAR(narrowX[i], wideX[i] / 2, 0.05f) << i;
    // Inputs, bar, outputs: the bar keeps its 40 pixels, so what lies below it moves by half of the rest.
    ASSERT_EQ(wideTops.size(), 3u);
    EXPECT_NEAR(narrowTops[0], wideTops[0] / 2, 0.05f);
    EXPECT_NEAR(narrowTops[1], wideTops[1] / 2, 0.05f);
    EXPECT_NEAR(narrowTops[2], (wideTops[2] - 40) / 2 + 40, 0.05f);
    EXPECT_NEAR(group->getSize().y, (wideHeight - 40) / 2 + 40, 0.05f);
}

} // namespace
} // namespace ency_test
