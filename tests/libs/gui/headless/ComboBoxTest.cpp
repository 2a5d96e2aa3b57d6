/*
 * Tests a combo box through its setters and through mouse and key events sent to the GUI. While
 * open, the item list is an overlay of the GUI rather than a child of the box, so the tests look
 * for it in the overlays. The fixture records the index of each selection change, which shows both
 * missing and surplus signals.
 */
#include "gui/TestWidgets.hpp"

#include "gui/ComboBox.hpp"
#include "gui/Panel.hpp"

#include <gtest/gtest.h>

namespace {
class Combo : public testing::Test {
protected:
    Combo() {
        gui.setSize({400, 300});
        box = gui::ComboBox::create();
        box->setPosition(10, 10); // 150 x 24
        for (const char* item : {"Low", "Medium", "High"})
            box->addItem(item, gui::String(item).toLower());
        gui.add(box);
        box->onItemSelect.connect([this](int index) { indices.push_back(index); });
    }

    gui::Gui gui;
    gui::ComboBox::Ptr box;
    std::vector<int> indices;
};

TEST_F(Combo, SettersEmitOnlyOnChangeAndUnknownDeselects) {
    std::vector<std::string> texts;
    // The signal also accepts a handler taking the item's text and id; a deselection passes both
    // as empty strings.
    box->onItemSelect.connect([&](const gui::String& item, const gui::String& id) {
        texts.push_back(item.toStdString() + "/" + id.toStdString());
    });
    EXPECT_TRUE(box->setSelectedItem("Medium"));
    EXPECT_TRUE(box->setSelectedItemById("medium"));
    EXPECT_FALSE(box->setSelectedItem("Ultra"));
    EXPECT_EQ(box->getSelectedItemIndex(), -1);
    EXPECT_EQ(box->getSelectedItem(), "");
    EXPECT_FALSE(box->setSelectedItemByIndex(5));
    EXPECT_TRUE(box->setSelectedItemByIndex(2));
    // Choosing "medium" by id succeeds but emits nothing, as that item is already selected.
    // "Ultra" deselects and emits -1; index 5 then fails silently because nothing is selected any
    // more.
    EXPECT_EQ(indices, (std::vector<int>{1, -1, 2}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Medium/medium", "/", "High/high"}));
}

TEST_F(Combo, PressOpensTheListClickOnAnItemSelectsAndCloses) {
    gui_support::click(gui, 20, 20);
    ASSERT_TRUE(box->isListOpen());
    ASSERT_EQ(gui.getOverlays().size(), 1u);
    EXPECT_EQ(gui.getOverlays()[0]->getPosition(), gui::Vector2f(10, 34)); // below the box
    // Rows are 24 high and start at y = 34, so y = 63 falls in the second row, 58 to 82.
    gui_support::click(gui, 20, 34 + 24 + 5);                              // the second item
    EXPECT_FALSE(box->isListOpen());
    EXPECT_TRUE(gui.getOverlays().empty());
    EXPECT_EQ(box->getSelectedItem(), "Medium");
    EXPECT_EQ(indices, (std::vector<int>{1}));
}

TEST_F(Combo, ListClosesWithoutChangeWhenOwnerGoesAwayOrPressOutside) {
    gui_support::click(gui, 20, 20);
    gui.handleEvent(gui_support::mouseButton(true, 390, 290)); // outside the list
    gui.handleEvent(gui_support::mouseButton(false, 390, 290));
    EXPECT_FALSE(box->isListOpen());
    gui_support::click(gui, 20, 20);
    ASSERT_TRUE(box->isListOpen());
    gui.removeAllWidgets(); // a rebuild of the root
    // The overlays are checked only after a time step, while the fixture still holds the removed
    // box.
    gui.updateTime(std::chrono::milliseconds(1));
    EXPECT_TRUE(gui.getOverlays().empty());
    box.reset();
    EXPECT_TRUE(indices.empty());
}

TEST_F(Combo, KeysMoveTheHighlightOrTheSelection) {
    box->setFocused(true);
    EXPECT_TRUE(gui.handleEvent(gui_support::key(sf::Keyboard::Down)));
    EXPECT_EQ(box->getSelectedItemIndex(), 0);
    gui_support::click(gui, 20, 20);
    // The highlight starts at the selected item 0, so two steps reach item 2, which Return then
    // commits.
    gui.handleEvent(gui_support::key(sf::Keyboard::Down));
    gui.handleEvent(gui_support::key(sf::Keyboard::Down));
    EXPECT_EQ(box->getSelectedItemIndex(), 0); // the highlight moved, not the selection
    gui.handleEvent(gui_support::key(sf::Keyboard::Return));
    EXPECT_EQ(box->getSelectedItem(), "High");
    EXPECT_FALSE(box->isListOpen());
}

TEST_F(Combo, OpensAboveWhenThereIsNoRoomBelow) {
    box->setPosition(10, 280);
    gui_support::click(gui, 20, 285);
    ASSERT_EQ(gui.getOverlays().size(), 1u);
    // A list below would start at 304, past the GUI height of 300. Three rows of 24 above the box
    // start at 208.
    EXPECT_FLOAT_EQ(gui.getOverlays()[0]->getPosition().y, 280 - 3 * 24);
}
} // namespace
