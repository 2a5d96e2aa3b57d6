// The amount a chest's transfer works on: the selected tiles merged by item, scaled by the slider in single
// precision and truncated.
#include "catalogue/CatalogueFixture.hpp"
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Item/ItemType.hpp"
#include "Systems/InfoWindowChest.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct AmountCase {
    std::string name;
    std::vector<std::uint32_t> tiles; // counts of IRON_PLATE tiles, all selected
    float percent;
    std::uint32_t expected; // 0: an empty amount
};

void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectedAmount : public ::testing::TestWithParam<AmountCase> {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        catalogue_support::loadFixture();
        m_gui.setSize({1200, 800});
        m_gui.setDrawingUpdatesTime(false);
    }

    void clickTile(const InventoryList& list, std::size_t index) {
        const sf::Vector2f tile = list.getListDisplayed()[index].picText.getPosition();
        // Border 1 and padding 4 of the theme section.
        gui_support::click(m_gui, static_cast<int>(list.getPosition().x + 5 + tile.x + 4),
                           static_cast<int>(list.getPosition().y + 5 + tile.y + 4));
        m_gui.updateTime(std::chrono::milliseconds(600));
    }

    gui::Gui m_gui;
};

TEST_P(SelectedAmount, ScalesTheMergedSelection) {
    const AmountCase& c = GetParam();
    auto list = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::MULTIPLE, {400, 300});
    m_gui.add(list);
    // Tiles as stored, unmerged, one per stack: a separate stack for each count (slot-limited inventory shape).
    std::vector<InventoryList::Displayed> rows;
    for (std::uint32_t n : c.tiles) {
        const ItemStack stack("IRON_PLATE"_it, n);
        rows.push_back({stack, false, false, PictureText::fromItemStack(stack, false)});
    }
    rows.push_back({ItemStack("LOG"_it, 9), false, false, PictureText::fromItemStack(ItemStack("LOG"_it, 9), false)});
    list->resynchro(rows);
    for (std::size_t i = 0; i < c.tiles.size(); ++i)
        clickTile(*list, i);
    ASSERT_EQ(list->getSelectedItems().getItemsWithoutConstraint().size(), 1u);

    const Inventory amount = Systems::InfoWindowChest::getSelectedAmount(*list, c.percent);
    const std::vector<ItemStack> merged = amount.getItemsWithoutConstraint();
    if (c.expected == 0) {
        EXPECT_TRUE(merged.empty());
        return;
    }
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].getIT()->getTypeEnum(), "IRON_PLATE");
    EXPECT_EQ(merged[0].getNb(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectedAmount,
                         ::testing::Values(AmountCase{"SevenAtHalf", {7}, 50.f, 3},
                                           // 100 x 0.53f is 52.999996 in single precision.
                                           AmountCase{"HundredAt53", {100}, 53.f, 52}, AmountCase{"Zero", {40}, 0.f, 0},
                                           AmountCase{"Whole", {37}, 100.f, 37},
                                           // Merged before scaling: 5, not 2 + 2.
                                           AmountCase{"TwoTilesOfFiveAtHalf", {5, 5}, 50.f, 5},
                                           AmountCase{"OneAtHalf", {1}, 50.f, 0}),
                         [](const ::testing::TestParamInfo<AmountCase>& info) { return info.param.name; });

} // namespace
