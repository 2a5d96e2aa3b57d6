// The inventory and cloud storage lists: selection hooks on their tiles, read-back, the countdown.
#include "gui/GuiTestSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"
#include "gui/TestWidgets.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/CloudStorageList.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Item/ItemType.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Drives the inventory and cloud storage lists through real clicks and a hand-moved clock, then
// reads their tiles, selection and merged contents back. Tests convert an inventory or a storage
// to tiles, hand these to resynchro() and look at the text and picture layers of what is
// displayed. Lists that are clicked must be added to m_gui, while countdown tests may update a
// list directly. Lists made by cloudList() read m_now, which the frame() helpers advance before
// they run the update, so countdown labels can be worked out exactly.
class ItemListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        catalogue_support::loadFixture();
        m_gui.setSize({1200, 800});
        // Time must move only through frame(). If drawing moved it too, the click gaps and
        // countdown labels would depend on the speed of the machine.
        m_gui.setDrawingUpdatesTime(false);
    }

    // The index counts displayed tiles, and the click lands 4 pixels inside the tile's corner.
    // Pass false for wait when the test needs the state at the moment of the click.
    template <class List> void clickTile(const List& list, std::size_t index, bool wait = true) {
        const sf::Vector2f tile = list.getListDisplayed()[index].picText.getPosition();
        // Border 1 and padding 4 of the theme section.
        gui_support::click(m_gui, static_cast<int>(list.getPosition().x + 5 + tile.x + 4),
                           static_cast<int>(list.getPosition().y + 5 + tile.y + 4));
        // The pause keeps the next click from being taken as the second half of a double click. It
        // also moves m_now by 0.6 s, which countdown tests have to add to their sums.
        if (wait)
            frame(std::chrono::milliseconds(600));
    }

    // The point is worked out once and clicked twice with no time between, which makes a double
    // click. The pause comes only afterwards, so that a later click starts afresh.
    template <class List> void doubleClickTile(const List& list, std::size_t index) {
        const sf::Vector2f tile = list.getListDisplayed()[index].picText.getPosition();
        const int x = static_cast<int>(list.getPosition().x + 5 + tile.x + 4);
        const int y = static_cast<int>(list.getPosition().y + 5 + tile.y + 4);
        gui_support::click(m_gui, x, y);
        gui_support::click(m_gui, x, y);
        frame(std::chrono::milliseconds(600));
    }

    // A cloud storage list on the test's clock.
    CloudStorageList::Ptr cloudList() {
        auto list = CloudStorageList::create(ListExtensionSide::BOTTOM, 10, ListSelectionType::MULTIPLE, {510, 300});
        // The list reads m_now through the fixture whenever it asks for the time, so a test can
        // move the clock without telling the list.
        list->setClock([this] { return m_now; });
        return list;
    }
    // The clock moves on, then the GUI's frame runs.
    void frame(gui::Duration elapsed) {
        // The clock has to move first: the list asks it for the time during the update and would
        // otherwise show a label that is one frame old.
        m_now += sf::Time(elapsed);
        m_gui.updateTime(elapsed);
    }
    // The same for a list outside the GUI.
    void frame(CloudStorageList& list, gui::Duration elapsed) {
        m_now += sf::Time(elapsed);
        list.updateTime(elapsed);
    }

    gui::Gui m_gui;
    sf::Time m_now;
};

// The mark is set on the metadata before the stack is built from it, so the stack carries it from
// the start.
ItemStack unsalable(const char* id, std::uint32_t count) {
    ItemTypeMetaData itmd(DataLoader::getItemType(id));
    itmd.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    return ItemStack(itmd, count);
}

std::string textOf(const PictureText& tile, const std::string& id) {
    const auto index = tile.getLayerIndexById(id);
    if (!index)
        return "<none>";
    return std::get<PictureText::Text>(tile.getLayers()[*index]).m_text.getString().toStdString();
}

TEST_F(ItemListsTest, InventoryConversionsAndCreate) {
    auto list = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::MULTIPLE, {210, 300});
    EXPECT_EQ(list->getWidgetType(), "InventoryList");
    EXPECT_EQ(list->getSize(), gui::Vector2f(210, 300));
    const Inventory inv({ItemStack("LOG"_it, 150), ItemStack("STONE"_it, 5), ItemStack("LOG"_it, 20)}, std::nullopt);
    // The logs add up to 150 + 20 = 170 and are split at 100, giving stacks of 100 and 70, with
    // the 5 stones as the third tile.
    const auto stored = list->easyConvertWithConstraint(inv, false);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].data.getNb(), 100u);
    EXPECT_EQ(stored[1].data.getNb(), 70u);
    EXPECT_EQ(stored[0].picText.getBorderColor(), gui::Color(130, 130, 130));
    EXPECT_EQ(stored[0].picText.getBackgroundColor(), gui::Color(180, 180, 180));
    EXPECT_FALSE(stored[0].picText.getLayerIndexById("name"));
    // Without the stack limit the 170 logs stay one tile. The true flag asks for the name layer
    // that was absent above with false.
    const auto merged = list->easyConvertWithoutConstraint(inv, true);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].data.getNb(), 170u);
    EXPECT_EQ(textOf(merged[0].picText, "name"), tr("LOG"));
    EXPECT_TRUE(list->easyConvertWithConstraint(Inventory(), false).empty());
}

TEST_F(ItemListsTest, SelectingAnUnsalableStackSwapsItsMarkForItsName) {
    auto list = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::MULTIPLE, {210, 300});
    list->setPosition({10, 10});
    m_gui.add(list);
    list->resynchro(list->easyConvertWithConstraint(Inventory({unsalable("LOG", 3)}, std::nullopt), false));
    const PictureText& tile = list->getListDisplayed()[0].picText;
    ASSERT_TRUE(tile.getLayerIndexById("unsalable"));
    clickTile(*list, 0);
    EXPECT_FALSE(list->getListDisplayed()[0].picText.getLayerIndexById("unsalable"));
    EXPECT_EQ(textOf(list->getListDisplayed()[0].picText, "name"), tr("LOG"));
    // The second click takes the selection back, so the name has to go and the mark has to return.
    clickTile(*list, 0);
    const PictureText& back = list->getListDisplayed()[0].picText;
    ASSERT_TRUE(back.getLayerIndexById("unsalable"));
    EXPECT_FALSE(back.getLayerIndexById("name"));
    const auto& mark = std::get<PictureText::Picture>(back.getLayers()[*back.getLayerIndexById("unsalable")]);
    // It is not enough that the mark is back: it must also have its opacity and its place in the
    // tile.
    EXPECT_FLOAT_EQ(mark.m_sprite.getOpacity(), 0.8f);
    EXPECT_NEAR(mark.m_position.y, 0.32f, 1e-6);
}

TEST_F(ItemListsTest, RefreshKeepsTheSelectionOfTheSameItemWhateverItsCount) {
    auto list = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::MULTIPLE, {210, 300});
    list->setPosition({10, 10});
    m_gui.add(list);
    list->resynchro(list->easyConvertWithConstraint(
        Inventory({ItemStack("LOG"_it, 3), ItemStack("STONE"_it, 4)}, std::nullopt), false));
    clickTile(*list, 0);
    clickTile(*list, 1);
    // LOG keeps its place but goes from 3 to 9, while COAL takes over the place and the count of
    // STONE. Only LOG may stay selected, so neither place nor count is enough for a match.
    list->resynchro(list->easyConvertWithConstraint(
        Inventory({ItemStack("LOG"_it, 9), ItemStack("COAL"_it, 4)}, std::nullopt), false));
    EXPECT_TRUE(list->getListDisplayed()[0].selected);
    // The new tiles were converted without names, so a name here shows that the selected look was
    // applied again to the fresh tile.
    EXPECT_EQ(textOf(list->getListDisplayed()[0].picText, "name"), tr("LOG"));
    EXPECT_FALSE(list->getListDisplayed()[1].selected);
    EXPECT_EQ(textOf(list->getListDisplayed()[1].picText, "name"), "<none>");
}

TEST_F(ItemListsTest, SelectedItemsMergeUpToTheMaximumStack) {
    auto list = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::MULTIPLE, {210, 300});
    list->setPosition({10, 10});
    m_gui.add(list);
    // Two stacks of 60 and 50 as the tiles of, say, two chests' contents.
    std::vector<InventoryList::Displayed> tiles;
    // The tiles are put together by hand because converting an inventory would already merge the
    // logs into 100 and 10, and the list would have nothing left to merge.
    tiles.push_back(
        {ItemStack("LOG"_it, 60), false, false, PictureText::fromItemStack(ItemStack("LOG"_it, 60), false)});
    tiles.push_back(
        {ItemStack("STONE"_it, 1), false, false, PictureText::fromItemStack(ItemStack("STONE"_it, 1), false)});
    tiles.push_back(
        {ItemStack("LOG"_it, 50), false, false, PictureText::fromItemStack(ItemStack("LOG"_it, 50), false)});
    list->resynchro(tiles);
    clickTile(*list, 0);
    clickTile(*list, 2);
    const auto selected = list->getSelectedItems().getItemsWithConstraint();
    ASSERT_EQ(selected.size(), 2u);
    // 60 + 50 = 110 logs come back as a full stack of 100 and a rest of 10.
    EXPECT_EQ(selected[0].getNb(), 100u);
    EXPECT_EQ(selected[1].getNb(), 10u);
    // getItems() covers the unselected tiles as well: two stacks of logs and one of stone.
    EXPECT_EQ(list->getItems().getItemsWithConstraint().size(), 3u);
}

// The offer number tells reservations apart; tests vary it to show where it matters and where it
// does not.
CloudStorageStack reserved(const char* id, std::uint32_t count, std::uint64_t offer) {
    return {ItemStack(DataLoader::getItemType(id), count), ReservedBy{offer}};
}

CloudStorageStack availableAt(const ItemStack& stack, sf::Time time) {
    return {stack, AvailableAt{time}};
}

TEST_F(ItemListsTest, CloudStorageTilesCarryLocksAndCountdowns) {
    auto list = CloudStorageList::create(ListExtensionSide::BOTTOM, 10, ListSelectionType::MULTIPLE, {510, 300});
    EXPECT_EQ(list->getWidgetType(), "CloudStorageList");
    CloudStorage storage;
    storage.addStack(reserved("LOG", 5, 12));
    storage.addStack(availableAt(ItemStack("STONE"_it, 2), sf::seconds(190)));
    storage.addStack(availableAt(ItemStack("COAL"_it, 2), sf::seconds(100)));
    storage.addStack(availableAt(ItemStack("COAL"_it, 2), sf::seconds(40)));
    // The second argument is the present server time. STONE has 190 - 100 = 90 s left and shows
    // 1m, the first COAL is due at this very moment and the second has been due for 60 s, so
    // neither shows a time.
    const auto tiles = list->easyConvert(storage, sf::seconds(100));
    ASSERT_EQ(tiles.size(), 4u);
    // Layers are kept in order, so the lock must be the third one, at index 2. The countdown text
    // takes the same index on a tile that is not reserved.
    EXPECT_EQ(tiles[0].picText.getLayerIndexById("lock"), 2u);
    EXPECT_EQ(textOf(tiles[1].picText, "time"), "1m");
    EXPECT_EQ(textOf(tiles[2].picText, "time"), "<none>");
    EXPECT_EQ(textOf(tiles[3].picText, "time"), "<none>");
    EXPECT_EQ(std::get<PictureText::Text>(tiles[1].picText.getLayers()[2]).m_relativeCharacterSize, 0.3f);
}

TEST_F(ItemListsTest, CountdownChangesOnTheBeatThenGoes) {
    auto list = cloudList();
    CloudStorage storage;
    storage.addStack(availableAt(ItemStack("STONE"_it, 2), sf::seconds(190.5f)));
    // This ties server time 100 s to the present reading of the clock. From here the list works
    // out server time from how far the clock has moved.
    list->setServerTime(sf::seconds(100));
    list->resynchro(list->easyConvert(storage, sf::seconds(100)));
    std::vector<std::string> shown;
    const auto label = [&] { return textOf(list->getListDisplayed()[0].picText, "time"); };
    shown.push_back(label());
    // Each beat is one second made of two uneven frames, so no single frame lasts a whole second.
    // After beat n there are 90.5 - n seconds left: 60.5 at beat 30 shows 1m, 59.5 at beat 31
    // shows 59s, 0.5 at beat 90 shows 500ms, and at beat 91 the time is over.
    for (int beat = 1; beat <= 92; ++beat) {
        frame(*list, std::chrono::milliseconds(400));
        frame(*list, std::chrono::milliseconds(600));
        if (beat == 1 || beat == 30 || beat == 31 || beat == 89 || beat == 90 || beat == 91)
            shown.push_back(label());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1m", "1m", "1m", "59s", "1s", "500ms", "<none>"}));
    // 100 s at the start plus 92 beats of one second.
    EXPECT_EQ(list->getComputedServerTime(), sf::seconds(192));
}

TEST_F(ItemListsTest, ALongFrameShowsTheTimeReachedAtOnce) {
    auto list = cloudList();
    CloudStorage storage;
    storage.addStack(availableAt(ItemStack("STONE"_it, 2), sf::seconds(10)));
    list->setServerTime(sf::seconds(0));
    list->resynchro(list->easyConvert(storage, sf::seconds(0)));
    const auto label = [&] { return textOf(list->getListDisplayed()[0].picText, "time"); };
    EXPECT_EQ(label(), "10s");
    // 10 - 3.5 leaves 6.5 s, shown as 6s. One long frame must skip the labels in between and not
    // step down by one.
    frame(*list, std::chrono::milliseconds(3500));
    EXPECT_EQ(label(), "6s");
    frame(*list, gui::Duration());
    EXPECT_EQ(label(), "6s"); // no time passed
    // The total is now 10.5 s, past the 10 s mark, so the label is removed.
    frame(*list, std::chrono::milliseconds(7000));
    EXPECT_EQ(label(), "<none>");
}

TEST_F(ItemListsTest, TimeThatPassesWithoutFramesCountsAsPassed) {
    auto list = cloudList();
    CloudStorage storage;
    storage.addStack(availableAt(ItemStack("STONE"_it, 2), sf::seconds(40)));
    list->setServerTime(sf::seconds(0));
    list->resynchro(list->easyConvert(storage, sf::seconds(0)));
    // Covered: no frame reaches the list.
    m_now += sf::seconds(30);
    // The server time follows the clock even though no update has run, so it cannot be a sum of
    // frame times.
    EXPECT_EQ(list->getComputedServerTime(), sf::seconds(30));
    // A frame with no elapsed time is enough to bring the label up to date: 40 - 30 leaves 10 s.
    frame(*list, gui::Duration());
    EXPECT_EQ(textOf(list->getListDisplayed()[0].picText, "time"), "10s");
}

TEST_F(ItemListsTest, SelectedStackHidesItsCountdown) {
    auto list = cloudList();
    list->setPosition({10, 10});
    m_gui.add(list);
    CloudStorage storage;
    // This stack has both a mark and a countdown, so one selection shows that both give way to the
    // name.
    storage.addStack(availableAt(unsalable("STONE", 2), sf::seconds(5)));
    storage.addStack(availableAt(ItemStack("STONE"_it, 2), sf::seconds(5)));
    list->setServerTime(sf::seconds(0));
    list->resynchro(list->easyConvert(storage, sf::seconds(0)));
    clickTile(*list, 0);
    const PictureText& selected = list->getListDisplayed()[0].picText;
    EXPECT_EQ(textOf(selected, "time"), "<none>");
    EXPECT_FALSE(selected.getLayerIndexById("unsalable"));
    EXPECT_EQ(textOf(selected, "name"), tr("STONE"));
    // 0.6 s from the click and this second make 1.6 s. The update must not put the countdown back
    // on a tile that is still selected.
    frame(*list, std::chrono::milliseconds(1000));
    EXPECT_EQ(textOf(list->getListDisplayed()[0].picText, "time"), "<none>");
    clickTile(*list, 0, false); // unselected before its time (1.6 s): the time left at once
    // 5 - 1.6 leaves 3.4 s, shown as 3s. The click was made without the pause, so no update has
    // run and the label must come from the unselecting itself.
    EXPECT_EQ(textOf(list->getListDisplayed()[0].picText, "time"), "3s");
    EXPECT_TRUE(list->getListDisplayed()[0].picText.getLayerIndexById("unsalable"));
    clickTile(*list, 1);
    // With the 0.6 s of the click before, the clock reaches 6.2 s, past the 5 s at which the stack
    // becomes available.
    frame(*list, std::chrono::milliseconds(4000));
    clickTile(*list, 1); // after its time: none
    EXPECT_EQ(textOf(list->getListDisplayed()[1].picText, "time"), "<none>");
}

TEST_F(ItemListsTest, ReservedStacksKeepTheirLockAndCountAsTheSameForADoubleClick) {
    auto list = CloudStorageList::create(ListExtensionSide::BOTTOM, 10, ListSelectionType::MULTIPLE, {510, 300});
    list->setPosition({10, 10});
    m_gui.add(list);
    CloudStorage storage;
    storage.addStack(reserved("LOG", 60, 1));
    storage.addStack(reserved("LOG", 50, 2));
    storage.addStack(availableAt(ItemStack("LOG"_it, 10), sf::seconds(0)));
    list->resynchro(list->easyConvert(storage, sf::seconds(10)));
    // A double click selects the tiles that count as the same. The two reserved LOG stacks match
    // despite different counts and offers, but the available LOG does not, because its status is
    // of another kind.
    doubleClickTile(*list, 0);
    EXPECT_TRUE(list->getListDisplayed()[0].selected);
    EXPECT_TRUE(list->getListDisplayed()[1].selected);
    EXPECT_FALSE(list->getListDisplayed()[2].selected);
    EXPECT_TRUE(list->getListDisplayed()[0].picText.getLayerIndexById("lock"));
    clickTile(*list, 2);
    const CloudStorage chosen = list->getSelectedCloudStorage();
    // Chosen stacks are not merged as in the inventory list: 60, 50 and 10 logs stay three stacks,
    // each with its own status.
    ASSERT_EQ(chosen.getStacks().size(), 3u);
    EXPECT_EQ(chosen.getStacks()[0].is.getNb(), 60u);
    EXPECT_EQ(std::get<ReservedBy>(chosen.getStacks()[1].status).offerId, 2u);
    EXPECT_TRUE(std::holds_alternative<AvailableAt>(chosen.getStacks()[2].status));
    // A refresh keeps a selection only with the same kind of status.
    storage = CloudStorage();
    storage.addStack(availableAt(ItemStack("LOG"_it, 60), sf::seconds(0)));
    storage.addStack(reserved("LOG", 50, 7));
    // Place 0 turns from reserved to available and loses its selection, although an available LOG
    // was selected at place 2. Place 1 stays reserved and keeps it, even with offer 7 in the place
    // of 2.
    list->resynchro(list->easyConvert(storage, sf::seconds(10)));
    EXPECT_FALSE(list->getListDisplayed()[0].selected);
    EXPECT_TRUE(list->getListDisplayed()[1].selected);
}

} // namespace
