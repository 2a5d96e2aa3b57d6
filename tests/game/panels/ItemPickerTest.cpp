// The item picker: its grid geometry, merged tiles, what Confirm emits with and without amounts, the slider's
// ends, a second choice, a refill dropping the choice, and the embedded encyclopedia.
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"

#include "ItemChoiceSupport.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemType.hpp"

#include <gui/Label.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Stacks built with the default metadata carry no quality or other property, so two calls with one
// id give items that merge into one tile.
ItemStack pickerStack(const std::string& id, std::uint32_t count, MetaDataItem md = {}) {
    return ItemStack(ItemTypeMetaData(DataLoader::getItemType(id), md), count);
}

// Only the quality is set. That alone must keep gold coal apart from plain coal in the picker.
MetaDataItem gold() {
    MetaDataItem md;
    md.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    return md;
}

Inventory inventoryOf(std::initializer_list<ItemStack> stacks) {
    return Inventory(stacks, std::nullopt);
}

// Each test opens a picker through the fixture, which adds it to the root and records what its two
// signals emit. The helpers then read widgets from that picker and click at pixel positions
// through the root, so a disabled or covered button behaves as it would for a player. Every helper
// dereferences the last opened picker, hence open() has to come first.
class ItemPickerTest : public panels_test::ItemWindowTest {
protected:
    ItemPicker::Ptr open(const Inventory& inv, bool choosingAmount) {
        picker = ItemPicker::create("Pick", inv, {.choosingAmount = choosingAmount});
        // An origin at the middle together with the 50 % position centres the picker, at any root
        // size.
        picker->setOrigin(0.5f, 0.5f);
        picker->setSize("80%", "80%");
        picker->setPosition("50%", "50%");
        // Every emission is appended and open() does not empty the list, so a test that opens
        // several pickers clears it itself.
        picker->onConfirm.connect([this](const ItemStack& s) { confirmed.push_back(s); });
        picker->onCancel.connect([this] { ++cancels; });
        // An earlier picker is not taken off here. Tests that open in a loop clear the GUI or
        // remove the old one first, or two pickers would lie on the same spot.
        root().add(picker);
        return picker;
    }
    // The tiles, in grid order, without the selector.
    std::vector<std::shared_ptr<PictureTextWidget>> tiles() const {
        std::vector<std::shared_ptr<PictureTextWidget>> out;
        // The selector is a child of the same grid but not a PictureTextWidget, so the cast drops
        // it and index 0 is the first item.
        for (const auto& w : picker->getGrid()->getWidgets())
            if (auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w))
                out.push_back(tile);
        return out;
    }
    // A click at the centre of one of the picker's widgets: the inner group's positions are the picker's own.
    void clickInside(const gui::Widget& widget) {
        // The click takes whole pixels, so the centre is rounded to the nearest one rather than
        // cut off.
        const gui::Vector2f c = picker->getAbsolutePosition() + panels_test::centreOf(widget);
        gui_support::click(root(), static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    }
    // The tiles are collected anew for each click, so the index counts in the grid as it is now.
    // An index past the end throws instead of clicking somewhere else.
    void choose(std::size_t tile) { clickInside(*tiles().at(tile)); }
    // Looked up at each call, because a choice rebuilds the slider and a handle kept from before
    // would show the old one.
    gui::Slider::Ptr slider() const { return picker->getAmountPanel()->get<gui::Slider>("slider"); }
    gui::Widget::Ptr amountButton(const char* name) const { return picker->getAmountPanel()->get(name); }
    // A missing label yields a text no case expects, so the comparison fails with a readable
    // message instead of dereferencing null.
    std::string valueText() const {
        const auto label = picker->getAmountPanel()->get<gui::Label>("value");
        return label ? label->getText().toStdString() : "<no value>";
    }
    // This goes through the button, so while it is disabled the click must do nothing. Tests that
    // want to get past the button call callbackConfirm() themselves.
    void confirm() { clickInside(*picker->getButtonConfirm()); }

    ItemPicker::Ptr picker;
    std::vector<ItemStack> confirmed;
    int cancels = 0;
};

// Seven items are one more than a row holds, which is the least that shows where the second row
// begins.
TEST_F(ItemPickerTest, GridOfSixARowFollowsThePickersWidth) {
    open(
        inventoryOf({pickerStack("COAL", 1), pickerStack("IRON_PLATE", 2), pickerStack("LOG", 3),
                     pickerStack("STONE", 4), pickerStack("PLANK", 5), pickerStack("GEAR", 6), pickerStack("CLAY", 7)}),
        false);
    // 80 % of 1280 is 1024, the grid 65 % of it: 665.6; gap 4 % of that, side (665.6 - 7 gaps) / 6.
    const auto grid = tiles();
    ASSERT_EQ(grid.size(), 7u);
    EXPECT_FLOAT_EQ(picker->getGrid()->getSize().x, 665.6f);
    EXPECT_FLOAT_EQ(grid[0]->getSize().x, 79.872f);
    EXPECT_FLOAT_EQ(grid[0]->getSize().y, 79.872f);
    // Tile positions are their centres: the gap of 26.624 plus half the side, 39.936, gives 66.56.
    EXPECT_FLOAT_EQ(grid[0]->getPosition().x, 66.56f);
    EXPECT_FLOAT_EQ(grid[0]->getPosition().y, 66.56f);
    // One step is side plus gap, 106.496, so the sixth centre is at 599.04. Its right edge is at
    // 638.976, which leaves exactly one gap to the grid's edge at 665.6.
    EXPECT_FLOAT_EQ(grid[5]->getPosition().x, 26.624f + 5 * (79.872f + 26.624f) + 39.936f);
    EXPECT_FLOAT_EQ(grid[5]->getPosition().y, 66.56f);
    // The seventh starts the second row.
    EXPECT_FLOAT_EQ(grid[6]->getPosition().x, 66.56f);
    // One step below the first row: 66.56 + 106.496. Gaps down are the same as gaps across.
    EXPECT_FLOAT_EQ(grid[6]->getPosition().y, 173.056f);
    // The selector is the grid's last child, above the tiles, hidden until a choice.
    EXPECT_EQ(picker->getGrid()->getWidgets().back(), picker->getSelector());
    EXPECT_FALSE(picker->getSelector()->isVisible());

    // The tile handles were taken before the resize, so the checks below hold only if the existing
    // tiles are laid out again.
    picker->setSize(500, 400);
    // The grid is 325 wide: gap 13, side (325 - 91) / 6.
    EXPECT_FLOAT_EQ(grid[6]->getSize().x, 39.f);
    // Top gap, first row, second gap, then half a side to the centre: 84.5.
    EXPECT_FLOAT_EQ(grid[6]->getPosition().y, 13 + 39 + 13 + 19.5f);
}

TEST_F(ItemPickerTest, EqualItemsShareOneTileAndOtherMetadataKeepsItsOwn) {
    // Equal stacks are deliberately not neighbours: coal is 30 + 20 = 50 with plates in between,
    // and plates are 4 + 6 = 10. The gold coal comes after both plain ones and must not join them.
    const std::vector<ItemStack> stacks{pickerStack("COAL", 30), pickerStack("IRON_PLATE", 4), pickerStack("COAL", 20),
                                        pickerStack("COAL", 5, gold()), pickerStack("IRON_PLATE", 6)};
    Inventory inv(std::nullopt);
    for (const ItemStack& s : stacks)
        inv.addItem(s);
    open(inv, false);
    struct Expected {
        const char* id;
        std::uint32_t count;
        bool gold;
    };
    // In the order of first appearance, counts summed.
    const Expected expected[] = {{"COAL", 50, false}, {"IRON_PLATE", 10, false}, {"COAL", 5, true}};
    // An assertion, since the loop indexes the tiles by the expected entries.
    ASSERT_EQ(tiles().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ItemStack shown =
            pickerStack(expected[i].id, expected[i].count, expected[i].gold ? gold() : MetaDataItem{});
        EXPECT_TRUE(panels_test::sameTile(tiles()[i]->getPictureText(), PictureText::fromItemStack(shown, false)));
        // Confirm leaves the picker open, so one picker serves all three passes and each has to
        // start from an empty record.
        confirmed.clear();
        choose(i);
        confirm();
        ASSERT_EQ(confirmed.size(), 1u);
        // The count plays no part in this check, which is about type and metadata: gold coal
        // emitted for the plain tile would fail here. The count is compared separately below.
        EXPECT_TRUE(confirmed[0].isStackableWith(shown));
        EXPECT_EQ(confirmed[0].getNb(), expected[i].count);
    }
}

// Each case opens a fresh picker, tries to confirm without a choice, then chooses the second tile
// and confirms once. With amounts the slider starts at 1, so confirming untouched gives one item
// and not the whole tile.
TEST_F(ItemPickerTest, ConfirmEmitsTheWholeTileOrTheSlidersAmount) {
    struct Case {
        const char* what;
        bool choosingAmount;
        std::uint32_t count;
        // Applied to the slider before Confirm; empty: left as it starts.
        std::optional<float> slider;
        std::uint32_t emitted;
    };
    const Case cases[] = {
        {"whole tile", false, 250, std::nullopt, 250},
        {"slider at its start", true, 250, std::nullopt, 1},
        {"slider moved", true, 250, 40.f, 40},
        {"slider at the top", true, 250, 250.f, 250},
        {"slider beyond the top", true, 250, 900.f, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiManager::get().clear();
        confirmed.clear();
        // The coal in front makes the chosen tile the second one, so a picker that emitted its
        // first item whatever was clicked would fail.
        open(inventoryOf({pickerStack("COAL", 7), pickerStack("IRON_PLATE", c.count)}), c.choosingAmount);
        EXPECT_FALSE(picker->getButtonConfirm()->isEnabled());
        confirm();
        // Called directly as well, because the click above ends at the disabled button. The method
        // must itself emit nothing when there is no selection.
        picker->callbackConfirm();
        EXPECT_TRUE(confirmed.empty()) << "nothing chosen yet";
        choose(1);
        EXPECT_TRUE(picker->getButtonConfirm()->isEnabled());
        EXPECT_EQ(picker->getAmountPanel()->isVisible(), c.choosingAmount);
        if (c.choosingAmount) {
            ASSERT_TRUE(slider());
            EXPECT_FLOAT_EQ(slider()->getMinimum(), 1);
            EXPECT_FLOAT_EQ(slider()->getMaximum(), static_cast<float>(c.count));
            EXPECT_EQ(valueText(), "1");
            if (c.slider) {
                // Setting the value in code must update the label as dragging would. The 900 of
                // the last case is held at the maximum, so both the label and the emitted stack
                // say 250.
                slider()->setValue(*c.slider);
                EXPECT_EQ(valueText(), std::to_string(c.emitted));
            }
        }
        confirm();
        ASSERT_EQ(confirmed.size(), 1u);
        EXPECT_TRUE(confirmed[0].isStackableWith(pickerStack("IRON_PLATE", 1)));
        EXPECT_EQ(confirmed[0].getNb(), c.emitted);
        EXPECT_EQ(cancels, 0);
    }
    // This acts on the last case's picker, still in place after its Confirm. The one confirmed
    // stack is from that case, and cancelling must not add another.
    clickInside(*picker->getButtonCancel());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(confirmed.size(), 1u);
}

// Presses start from 1. For three items "+++-" runs 1, 2, 3, 3, 2: the press at the top is lost
// and not saved up, so the minus takes effect at once. "-+" likewise runs 1, 1, 2.
TEST_F(ItemPickerTest, MinusAndPlusStepTheSliderAndStopAtItsEnds) {
    struct Case {
        std::uint32_t count;
        const char* presses; // '-' or '+', in order
        std::uint32_t value;
    };
    // With one item both ends of the slider are 1, so no sequence of presses may move it.
    const Case cases[] = {{1, "-", 1}, {1, "+", 1}, {1, "+-+", 1}, {3, "++", 3}, {3, "+++-", 2}, {3, "-+", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        GuiManager::get().clear();
        confirmed.clear();
        open(inventoryOf({pickerStack("GEAR", c.count)}), true);
        choose(0);
        for (const char* p = c.presses; *p; ++p)
            clickInside(*amountButton(*p == '-' ? "btnLess" : "btnMore"));
        // The slider, its label and the emitted count are checked separately, since each could be
        // out of step with the others.
        EXPECT_FLOAT_EQ(slider()->getValue(), static_cast<float>(c.value));
        EXPECT_EQ(valueText(), std::to_string(c.value));
        confirm();
        ASSERT_EQ(confirmed.size(), 1u);
        EXPECT_EQ(confirmed[0].getNb(), c.value);
    }
}

// Escape cancels as "Cancel" does, with or without a choice; it confirms nothing.
TEST_F(ItemPickerTest, EscapeCancels) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "with a choice" : "without a choice");
        cancels = 0;
        open(inventoryOf({pickerStack("COAL", 5)}), true);
        // Key events go to the focused widget, so the picker needs the focus before Escape is
        // sent.
        picker->setFocused(true);
        if (chosen)
            clickInside(*tiles().at(0));
        root().handleEvent(gui_support::key(sf::Keyboard::Escape));
        EXPECT_EQ(cancels, 1);
        EXPECT_TRUE(confirmed.empty());
        // The picker does not leave the root by itself on cancel. Without this the next pass would
        // open over the old one.
        root().remove(picker);
    }
}

TEST_F(ItemPickerTest, ASecondChoiceMovesTheFrameReloadsThePageAndResetsTheSlider) {
    open(inventoryOf({pickerStack("COAL", 50), pickerStack("IRON_PLATE", 20)}), true);
    const auto& ency = picker->getEncyclopedia();
    EXPECT_FALSE(ency->isVisible());
    choose(0);
    EXPECT_TRUE(ency->isVisible());
    EXPECT_EQ(ency->getCurrentRoute(), Encyclopedia::getRouteFor(DataLoader::getItemType("COAL")));
    EXPECT_TRUE(picker->getSelector()->isVisible());
    // The tile's position is its centre and the frame's is its top left corner, hence the half
    // side taken off: 66.56 - 39.936 = 26.624.
    EXPECT_EQ(picker->getSelector()->getPosition(), tiles()[0]->getPosition() - tiles()[0]->getSize() / 2.f);
    // 30 is beyond the second tile's 20 on purpose: a slider that was only clamped to the new
    // maximum would show 20, not the 1 expected below.
    slider()->setValue(30);

    choose(1);
    EXPECT_EQ(ency->getCurrentRoute(), Encyclopedia::getRouteFor(DataLoader::getItemType("IRON_PLATE")));
    EXPECT_EQ(picker->getSelector()->getPosition(), tiles()[1]->getPosition() - tiles()[1]->getSize() / 2.f);
    EXPECT_FLOAT_EQ(slider()->getValue(), 1);
    EXPECT_FLOAT_EQ(slider()->getMaximum(), 20);
    ASSERT_TRUE(picker->getSelection());
    // The selection keeps the whole tile's count even while the slider stands at 1. The slider's
    // amount comes in only at Confirm.
    EXPECT_EQ(picker->getSelection()->getNb(), 20u);

    // The same tile again starts the slider again.
    slider()->setValue(12);
    choose(1);
    EXPECT_FLOAT_EQ(slider()->getValue(), 1);
}

TEST_F(ItemPickerTest, SetInventoryDropsTheChoiceAndDisablesConfirm) {
    // Starting empty shows that a picker without tiles can be opened and filled later.
    open(Inventory(std::nullopt), true);
    EXPECT_TRUE(tiles().empty());
    picker->setInventory(inventoryOf({pickerStack("COAL", 50), pickerStack("SKIN_WOOD", 2)}));
    ASSERT_EQ(tiles().size(), 2u);
    // The second tile holds 2 items, which is the slider maximum still found after the refill
    // below.
    choose(1);
    ASSERT_TRUE(picker->getSelection());

    picker->setInventory(inventoryOf({pickerStack("IRON_PLATE", 8)}));
    EXPECT_FALSE(picker->getSelection());
    EXPECT_FALSE(picker->getButtonConfirm()->isEnabled());
    EXPECT_FALSE(picker->getSelector()->isVisible());
    EXPECT_FALSE(picker->getEncyclopedia()->isVisible());
    EXPECT_EQ(picker->getGrid()->getWidgets().size(), 2u) << "one tile and the selector";
    // The old slider stays on show until the next choice rebuilds it.
    EXPECT_TRUE(picker->getAmountPanel()->isVisible());
    EXPECT_FLOAT_EQ(slider()->getMaximum(), 2);
    // The slider on show belongs to an item no longer listed, so neither the button nor a direct
    // call may emit anything from it.
    confirm();
    picker->callbackConfirm();
    EXPECT_TRUE(confirmed.empty());
    choose(0);
    EXPECT_FLOAT_EQ(slider()->getMaximum(), 8);
}

TEST_F(ItemPickerTest, TheEmbeddedEncyclopediaHasNoCloseButtonAndTheLayoutFollowsTheAmountOption) {
    for (const bool choosingAmount : {false, true}) {
        SCOPED_TRACE(choosingAmount);
        GuiManager::get().clear();
        open(inventoryOf({pickerStack("COAL", 5)}), choosingAmount);
        const auto& ency = picker->getEncyclopedia();
        // The button still exists in the page and is only hidden, so it is looked up first and its
        // visibility checked after.
        const auto close = ency->get<ComboButton>("btnCloseEncyclopedia");
        ASSERT_TRUE(close);
        EXPECT_FALSE(close->isVisible());
        // 1024 x 576: the page takes the whole left column, or its lower 80 % below the amount panel.
        EXPECT_FLOAT_EQ(ency->getSize().x, 0.34f * 1024);
        // With amounts the page is 460.8 high and starts at 115.2, so it ends at the picker's
        // lower edge, 576, in both layouts.
        EXPECT_FLOAT_EQ(ency->getSize().y, choosingAmount ? 0.8f * 576 : 576.f);
        EXPECT_FLOAT_EQ(ency->getPosition().y, choosingAmount ? 0.2f * 576 : 0.f);
        EXPECT_EQ(picker->getContainer()->get<gui::Label>("label_description")->getText(), "Pick");
        EXPECT_EQ(picker->clone(), nullptr);
        // Addresses are compared: the lookup by name must give the public signal itself, or
        // handlers connected by name would not hear its emissions.
        EXPECT_EQ(&picker->getSignal("onConfirm"), &picker->onConfirm);
        EXPECT_EQ(&picker->getSignal("onCancel"), &picker->onCancel);
    }
}

} // namespace
