// The item type picker: its grid geometry at two owner widths, folding and unfolding, the fixed category
// order and what each click emits.
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"

#include "ItemChoiceSupport.hpp"
#include "gui/GuiTestSupport.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"

#include <gui/Label.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using panels_test::itemRow;

// Nine raw materials, two industry items and one dye, listed against the fixed order.
std::vector<nlohmann::json> smallList() {
    // The dyes come first and the raw materials last, the reverse of the order the picker must
    // show. Plank stands before gear, which the order inside a category is checked against.
    std::vector<nlohmann::json> rows{itemRow("DYE_RED", "Dyes"), itemRow("PLANK", "Industry"),
                                     itemRow("GEAR", "Industry")};
    // The order matters to the tests: LOG is the first tile and CLAY the ninth, alone on the third
    // row when four stand in a row.
    for (const char* id : {"LOG", "STONE", "IRON_ORE", "COPPER_ORE", "GOLD_ORE", "COAL", "ALU_ORE", "DIAMOND", "CLAY"})
        rows.push_back(itemRow(id, "Raw materials"));
    return rows;
}

// Every test runs on the small catalogue, held by the fixture from SetUp to TearDown. The helpers
// reach a category by its place in the fixed order, and then its header row, its arrow and its
// tile grid by widget name. They look things up at each call, since unfolding and folding create
// and remove the grid.
class ItemTypePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        m_catalogue = std::make_unique<panels_test::CatalogueOverride>(smallList());
    }
    void TearDown() override {
        gui_support::sharedManager();
        m_catalogue.reset();
    }

    gui::Gui& root() { return GuiManager::get().getGui(); }

    ItemTypePicker::Ptr addPicker(unsigned int perRow, float width) {
        auto picker = ItemTypePicker::create(perRow);
        // The height of 5000 is only a filler: the picker takes its width from the owner and sets
        // its height from its content.
        picker->setSize({width, 5000});
        root().add(picker);
        return picker;
    }

    // The small list's categories in the fixed order.
    static constexpr const char* kCategories[] = {"Raw materials", "Industry", "Dyes"};
    // The groups are named by the untranslated category, so the lookup works in any language. Only
    // the label inside is translated.
    static gui::Group::Ptr category(const ItemTypePicker& picker, std::size_t i) {
        return picker.get<gui::Group>(kCategories[i]);
    }
    static gui::Panel::Ptr row(const ItemTypePicker& picker, std::size_t i) {
        return category(picker, i)->get<gui::Panel>("rowCategory");
    }
    static std::string arrow(const ItemTypePicker& picker, std::size_t i) {
        return row(picker, i)->get<gui::Label>("labelArrow")->getText().toStdString();
    }
    // Null while the category is folded, because the grid exists only when unfolded.
    static gui::Group::Ptr gridOf(const ItemTypePicker& picker, std::size_t i) {
        return category(picker, i)->get<gui::Group>("gridItemTypes");
    }
    // The unfolded grid's tiles in their order, none when folded.
    static std::vector<gui::Widget::Ptr> tiles(const ItemTypePicker& picker, std::size_t i) {
        // The list is empty for a folded category, so a test can tell folded from unfolded without
        // handling null.
        const auto items = gridOf(picker, i);
        return items ? items->getWidgets() : std::vector<gui::Widget::Ptr>{};
    }

    // A real click on the header where it stands now. One click unfolds and the next folds, so the
    // effect depends on the state before.
    void toggle(const ItemTypePicker& picker, std::size_t i) { panels_test::clickCentre(root(), *row(picker, i)); }

    std::unique_ptr<panels_test::CatalogueOverride> m_catalogue;
};

TEST_F(ItemTypePickerTest, GridGeometryFollowsTheOwnersWidth) {
    struct Case {
        float width;
        float gap;
        float side;
    };
    // gap 2 % of the width, side (width - 5 gaps) / 4, three rows of 4, 4 and 1 for nine items.
    const Case cases[] = {{400, 8, 90}, {800, 16, 180}};
    // A header row is three text sizes high whatever the picker's width, unlike the tiles.
    const float rowHeight = 3.f * static_cast<float>(gui::getGlobalTextSize());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        GuiManager::get().clear();
        auto picker = addPicker(4, c.width);
        ASSERT_EQ(picker->getWidgets().size(), 3u);
        EXPECT_FLOAT_EQ(picker->getSize().x, c.width);
        EXPECT_FLOAT_EQ(picker->getSize().y, 3 * rowHeight);
        toggle(*picker, 0);
        const auto grid = tiles(*picker, 0);
        ASSERT_EQ(grid.size(), 9u);
        // One gap on top, then a side and a gap for each row: 8 + 3 * 98 = 302 at width 400, and
        // 16 + 3 * 196 = 604 at 800.
        const float height = c.gap + 3 * (c.side + c.gap);
        EXPECT_FLOAT_EQ(gridOf(*picker, 0)->getSize().y, height);
        // The second category starts below the first header and its grid, at 54 + 302 = 356 for
        // the narrow picker with a text size of 18.
        EXPECT_FLOAT_EQ(category(*picker, 1)->getPosition().y, rowHeight + height);
        EXPECT_FLOAT_EQ(picker->getSize().y, 3 * rowHeight + height);
        // The corners of the layout: the first tile, the end of the first row, one inside the
        // second row and the lone ninth. At width 400 the ninth is at x 8 and y 8 + 2 * 98 = 204.
        for (std::size_t i : {0u, 3u, 5u, 8u}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(grid[i]->getSize(), gui::Vector2f(c.side, c.side));
            EXPECT_FLOAT_EQ(grid[i]->getPosition().x, c.gap + static_cast<float>(i % 4) * (c.side + c.gap));
            EXPECT_FLOAT_EQ(grid[i]->getPosition().y, c.gap + static_cast<float>(i / 4) * (c.side + c.gap));
        }
    }
}

TEST_F(ItemTypePickerTest, TilesFollowTheOwnersNewWidth) {
    auto picker = addPicker(4, 400);
    toggle(*picker, 0);
    // The sixth tile is in the second column of the second row, so a wrong step shows in both
    // coordinates. The handle is kept over the resize, so the same tile has to be resized.
    const auto tile = tiles(*picker, 0).at(5);
    ASSERT_FLOAT_EQ(tile->getSize().x, 90);
    picker->setSize({600, 10});
    // gap 12, side (600 - 60) / 4; the height is the content's, not the one given.
    EXPECT_EQ(tile->getSize(), gui::Vector2f(135, 135));
    EXPECT_EQ(tile->getPosition(), gui::Vector2f(12 + 147, 12 + 147));
    // Three headers of 54, the top gap and three steps of 147 make 615.
    EXPECT_FLOAT_EQ(picker->getSize().y, 3 * 54 + 12 + 3 * 147);
}

TEST_F(ItemTypePickerTest, UnfoldingPushesTheRowsBelowAndFoldingBringsThemBack) {
    auto picker = addPicker(4, 400);
    const float rowHeight = 3.f * static_cast<float>(gui::getGlobalTextSize());
    // The numbers in the steps are worked out for a text size of 18. With another size this stops
    // the test before they mislead.
    ASSERT_FLOAT_EQ(rowHeight, 54);
    struct Step {
        std::size_t toggled;
        const char* arrows; // one character per row: > folded, v unfolded
        float second;
        float third;
        float height;
    };
    // The 9-item group is 302 high, the 2-item one 8 + 98 = 106, the 1-item one too.
    const Step steps[] = {
        {0, "v>>", 356, 410, 464}, {2, "v>v", 356, 410, 570}, {0, ">>v", 54, 108, 268},
        {1, ">vv", 54, 214, 374},  {1, ">>v", 54, 108, 268},  {2, ">>>", 54, 108, 162},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.arrows);
        toggle(*picker, s.toggled);
        for (std::size_t i = 0; i < 3; ++i) {
            const bool unfolded = s.arrows[i] == 'v';
            EXPECT_EQ(arrow(*picker, i), unfolded ? "\u2193" : "\u2192");
            // The header carries user data exactly while its category is unfolded, so the state is
            // checked there as well as by arrow and tiles.
            EXPECT_EQ(row(*picker, i)->hasUserData(), unfolded);
            EXPECT_EQ(tiles(*picker, i).empty(), !unfolded);
        }
        EXPECT_FLOAT_EQ(category(*picker, 1)->getPosition().y, s.second);
        EXPECT_FLOAT_EQ(category(*picker, 2)->getPosition().y, s.third);
        EXPECT_FLOAT_EQ(picker->getSize().y, s.height);
    }
}

TEST_F(ItemTypePickerTest, CategoriesKeepTheFixedOrderWhateverTheListOrder) {
    auto picker = addPicker(6, 600);
    std::vector<std::string> names;
    // The categories as they stand from top to bottom.
    for (const gui::Widget::Ptr& group : picker->getWidgets())
        names.push_back(group->cast<gui::Group>()->get<gui::Label>("labelCategory")->getText().toStdString());
    // The labels are translated, so the expected names go through tr() too.
    EXPECT_EQ(names, (std::vector<std::string>{tr("Raw materials"), tr("Industry"), tr("Dyes")}));
    toggle(*picker, 1);
    const auto grid = tiles(*picker, 1);
    // Sorting by id would put GEAR before PLANK, so this pair tells the list's order from an
    // alphabetical one.
    ASSERT_EQ(grid.size(), 2u);
    // Item types in the list's order inside their category.
    EXPECT_EQ(panels_test::tileName(*grid[0]), tr("PLANK"));
    EXPECT_EQ(panels_test::tileName(*grid[1]), tr("GEAR"));
}

TEST_F(ItemTypePickerTest, TilesEmitTheirItemTypeAtEveryClickAndRowsEmitNothing) {
    auto picker = addPicker(4, 400);
    std::vector<std::string> emitted;
    picker->onSelect.connect([&](const std::shared_ptr<const ItemType>& type) {
        emitted.push_back(type->getTypeEnum());
        // Pointers are compared, so an equal copy of the item type would not do.
        EXPECT_EQ(type, DataLoader::getItemType(type->getTypeEnum())) << "the catalogue's own object";
    });
    struct Action {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> emitted;
    };
    // The order counts: a tile can be clicked only after its category is unfolded. The second
    // click on the ninth tile must emit again, so a tile is not a toggle and repeats are not
    // swallowed.
    const Action actions[] = {
        {"unfold raw materials", [&] { toggle(*picker, 0); }, {}},
        {"the ninth tile", [&] { panels_test::clickCentre(root(), *tiles(*picker, 0)[8]); }, {"CLAY"}},
        {"the ninth tile again", [&] { panels_test::clickCentre(root(), *tiles(*picker, 0)[8]); }, {"CLAY"}},
        {"the first tile", [&] { panels_test::clickCentre(root(), *tiles(*picker, 0)[0]); }, {"LOG"}},
        {"unfold the dyes", [&] { toggle(*picker, 2); }, {}},
        {"the dye", [&] { panels_test::clickCentre(root(), *tiles(*picker, 2)[0]); }, {"DYE_RED"}},
        {"fold raw materials", [&] { toggle(*picker, 0); }, {}},
        {"an owner emitting itself",
         [&] { picker->onSelect.emit(nullptr, DataLoader::getItemType("GEAR")); },
         {"GEAR"}},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        // Cleared before each action, so a click on a header has to leave the list empty and a
        // tile has to add exactly one entry.
        emitted.clear();
        a.run();
        EXPECT_EQ(emitted, a.emitted);
    }
    EXPECT_EQ(&picker->getSignal("onselect"), &picker->onSelect);
}

TEST_F(ItemTypePickerTest, NoCategoryGivesAnEmptyPickerWithoutHeight) {
    // This empties the small catalogue before the picker is made, so there is no category to build
    // a row for.
    DataLoader::clear();
    auto picker = addPicker(4, 400);
    EXPECT_TRUE(picker->getWidgets().empty());
    EXPECT_FLOAT_EQ(picker->getSize().y, 0);
    EXPECT_FLOAT_EQ(picker->getSize().x, 400);
}

// The picker is unfolded and refolded first, so that handlers of headers and tiles exist. If one
// of them held the picker by shared pointer, the picker would keep itself alive and the weak
// pointer would not expire.
TEST_F(ItemTypePickerTest, NoWindowLeaksThroughItsHandlers) {
    std::weak_ptr<ItemTypePicker> weak;
    {
        auto picker = addPicker(4, 400);
        toggle(*picker, 0);
        toggle(*picker, 1);
        toggle(*picker, 1);
        weak = picker;
        // The root's ownership ends here and the local handle's at the closing brace, after which
        // nothing may hold the picker.
        root().remove(picker);
    }
    EXPECT_TRUE(weak.expired());
}

// The call runs in a child process that must die with the condition's text in its error output, so
// rewording the assertion breaks this test.
TEST(ItemTypePickerDeathTest, NoButtonPerRowIsAProgrammingError) {
    EXPECT_DEATH(ItemTypePicker::create(0), "btnPerRow >= 1");
}

} // namespace
