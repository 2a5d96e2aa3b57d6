// The simulation's refreshes written into real information-window widgets, and a collector's rows.
#include "land/LandFixture.hpp"

#include "gui/GuiTestSupport.hpp"

#include "Components/C_Furnace.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/getGui.hpp"
#include "Item/ItemType.hpp"
#include "Systems/InfoWindowWidgets.hpp"
#include "Systems/Processing.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/RichTextLabel.hpp>
#include <gtest/gtest.h>

#include <string>

using land_support::item;
using land_support::LandFixture;

namespace {

const sf::Color red(255, 0, 0, 255);
const sf::Color green(0, 255, 0, 255);

// The count is expected in the last layer. std::get throws if that layer is not a text, and the
// widget must have at least one layer.
std::string lastText(const PictureTextWidget& w) {
    const auto& layers = w.getPictureText().getLayers();
    return std::get<PictureText::Text>(layers.back()).m_text.getString().toStdString();
}
gui::Color lastColor(const PictureTextWidget& w) {
    return std::get<PictureText::Text>(w.getPictureText().getLayers().back()).m_text.getColor();
}
// Counterpart of lastText: the picture is the first layer, under the count.
float pictureOpacity(const PictureTextWidget& w) {
    return std::get<PictureText::Picture>(w.getPictureText().getLayers().front()).m_sprite.getOpacity();
}

class InfoWindowWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        // The fixture's hooks record each call and pass it on to the next receiver. Linking the
        // widgets there lets a test check both the recorded call and what the widget shows.
        f.hooks.next = &widgets;
    }

    LandFixture f{40, 40};
    Systems::InfoWindowWidgets widgets;
};

TEST_F(InfoWindowWidgetsTest, machine_tiles_bar_energy_and_chest_follow_the_simulation) {
    // One plate gives two gears in 10 frames: small enough for one delivery to complete the input,
    // and for the output to be emptied in two takes.
    const auto recipe =
        std::make_shared<Recipe>(RecipeEnum::BELT, Inventory({ItemStack(item("IRON_PLATE"), 1)}, std::nullopt),
                                 Inventory({ItemStack(item("GEAR"), 2)}, std::nullopt), 10);
    const ecs::entity m = f.place(PresetEntity::BUILDING_ASS, {0, 0});
    land_support::setRecipeOf(f.reg(), m, recipe);
    auto& rp = f.reg().get<C_RecipeProcessing>(m);
    auto group = getGUI(recipe);
    // The tiles come from getGUI; the bar is added by hand under "pb", the name the refresh looks
    // up.
    group->add(FrameProgressBar::create(FrameProgressBar::DisplayType::Frame), "pb");
    // From here on the machine has an open window, and its refreshes reach this group.
    rp.m_widgetInfoWindow = group;
    const auto input = group->get<PictureTextWidget>("input0");
    const auto output = group->get<PictureTextWidget>("output0");
    const auto bar = group->get<FrameProgressBar>("pb");
    ASSERT_TRUE(input && output && bar);
    auto& hooks = f.land.getInfoWindowHooks();

    // A delivery completes the ingredient: green count.
    ASSERT_TRUE(Systems::Processing::receiveItem(rp, item("IRON_PLATE"), hooks));
    EXPECT_EQ(lastText(*input), "1");
    EXPECT_EQ(lastColor(*input), gui::Color(0, 255, 0, 255));
    // The batch starts: the ingredient is used up; the bar then runs green.
    f.step();
    EXPECT_EQ(lastText(*input), "0");
    EXPECT_EQ(lastColor(*input), gui::Color(255, 0, 0, 255));
    // The step before only started the batch, with the whole countdown left. Five more bring it
    // from 10 to 5, and the bar shows the elapsed part, 10 - 5 = 5.
    f.step(5);
    EXPECT_EQ(bar->getMaximum(), 10u);
    EXPECT_EQ(bar->getValue(), 5u);
    EXPECT_EQ(bar->getRenderer()->getFillColor(), gui::Color(0, 255, 0, 255));
    // The emission: two gears, picture opaque; the bar as the step left it.
    f.step(5);
    EXPECT_EQ(lastText(*output), "2");
    EXPECT_FLOAT_EQ(pictureOpacity(*output), 1.f);
    // Eleven steps in all: one to start, ten to count down. With the only plate used up no new
    // batch starts, so the last refresh is an empty red bar and not a full one.
    EXPECT_EQ(f.hooks.calls.back(), "pb 0/10 255,0,0,255");
    EXPECT_EQ(bar->getValue(), 0u);
    EXPECT_EQ(bar->getRenderer()->getFillColor(), gui::Color(255, 0, 0, 255));
    // Taking both empties the tile and dims its picture.
    ASSERT_TRUE(Systems::Processing::giveItem(rp, std::nullopt, hooks));
    EXPECT_EQ(lastText(*output), "1");
    ASSERT_TRUE(Systems::Processing::giveItem(rp, std::nullopt, hooks));
    // An output of 0 is written as an empty text, whereas the missing ingredient above reads "0".
    // The picture goes to half opacity at the same moment.
    EXPECT_EQ(lastText(*output), "");
    EXPECT_FLOAT_EQ(pictureOpacity(*output), 0.5f);

    // Fuel delivered to a furnace.
    const ecs::entity furnace = f.place(PresetEntity::FURNACE, {10, 0});
    const auto furnaceRecipe = DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON);
    land_support::setRecipeOf(f.reg(), furnace, furnaceRecipe);
    auto& fc = f.reg().get<C_Furnace>(furnace);
    auto furnaceGroup = gui::Group::create();
    const auto energy = gui::RichTextLabel::create();
    furnaceGroup->add(energy, "energy");
    fc.m_widgetInfoWindow = furnaceGroup;
    ASSERT_TRUE(Systems::Processing::receiveItem(fc, item("COAL"), hooks));
    // The expected text is built from the energy the furnace really holds after the delivery, so
    // the test does not depend on how much one piece of coal gives.
    EXPECT_EQ(energy->getText().toStdString(), Systems::energyText(fc.m_energy, furnaceRecipe->getConsumedEnergy()));
    EXPECT_NE(
        energy->getText().toStdString().find(fc.m_energy < furnaceRecipe->getConsumedEnergy() ? "#ff0000" : "#00ff00"),
        std::string::npos);
    // Pins down the colours on both sides of the limit: 3 of 10 is red, and exactly 10 of 10
    // already counts as enough and is green.
    EXPECT_EQ(Systems::energyText(3, 10), "Energy: <color=#ff0000>3</color>/10");
    EXPECT_EQ(Systems::energyText(10, 10), "Energy: <color=#00ff00>10</color>/10");

    // A chest transfer resynchronises the list, one row per stored stack.
    const ecs::entity chest = f.place(PresetEntity::CHEST, {20, 0});
    auto& cc = f.reg().get<C_ItemContainer>(chest);
    auto chestGroup = gui::Group::create();
    const auto list = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::NONE, {"100%", "100%"});
    // The list must carry this name, which the resynchronisation searches for in the chest's
    // group.
    chestGroup->add(list, "itemContainer");
    cc.m_widgetInfoWindow = chestGroup;
    ASSERT_TRUE(Systems::Processing::receiveItem(cc, item("IRON_PLATE"), hooks));
    ASSERT_TRUE(Systems::Processing::receiveItem(cc, item("GEAR"), hooks));
    ASSERT_EQ(list->getListDisplayed().size(), 2u);
    // Rows follow the order in which the items arrived, so the second delivery is at index 1.
    EXPECT_EQ(list->getListDisplayed()[1].data.getIT()->getTypeEnum(), "GEAR");
    // Each stack holds a single item, so taking one empties a stack and its row has to go.
    ASSERT_TRUE(Systems::Processing::giveItem(cc, std::nullopt, hooks));
    EXPECT_EQ(list->getListDisplayed().size(), 1u);
}

TEST_F(InfoWindowWidgetsTest, a_missing_widget_stops_on_an_assertion_naming_it) {
    // In this style the child process runs the test again from the start instead of continuing
    // from a fork in the middle, which matters for a program that may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto group = gui::Group::create();
    // The group is empty, so each lookup fails. The pattern includes the quotation marks, so the
    // message has to name the exact widget that was looked for.
    EXPECT_DEATH(widgets.setProgressBar(*group, 1, 2, red), "\"pb\"");
    EXPECT_DEATH(widgets.setTileText(*group, "input3", "1", green), "\"input3\"");
    EXPECT_DEATH(widgets.resyncContainer(*group, Inventory()), "\"itemContainer\"");
}

TEST_F(InfoWindowWidgetsTest, collector_rows_show_bar_name_and_rate) {
    const ecs::entity lone = f.place(PresetEntity::MINERAL_DRILL, {30, 30});
    auto& empty = f.reg().get<C_ResourceCollector>(lone);
    ASSERT_TRUE(empty.getProds().empty());
    const auto panel = std::dynamic_pointer_cast<MyScrollablePanel>(empty.loadInfoWindow());
    ASSERT_TRUE(panel);
    // A collector without products still opens a window, holding a single label in place of the
    // rows. Its preview, in contrast, has size zero.
    ASSERT_EQ(panel->getWidgets().size(), 1u);
    const auto label = std::dynamic_pointer_cast<gui::Label>(panel->getWidgets().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getText().toStdString(), "No resource collected");
    EXPECT_EQ(empty.getGuiForPreview()->getSize(), gui::Vector2f(0, 0));
    empty.unloadInfoWindow();
    EXPECT_FALSE(empty.getPanel());

    // The deposit is placed first, seven tiles to the right of the drill's tile, so the drill has
    // its product as soon as it stands.
    f.placeResource(PresetEntity::IRON, {8.f * 96.f, 1.f * 96.f});
    const ecs::entity drill = f.place(PresetEntity::MINERAL_DRILL, {1, 1});
    auto& rc = f.reg().get<C_ResourceCollector>(drill);
    ASSERT_FALSE(rc.getProds().empty());
    // A cooldown of 0 is forced before the window is loaded, to reach the case where the rate
    // would be divided by zero.
    rc.getProds().front().CDFrame = 0;
    rc.getProds().front().nbFrameLeft = 0;
    const auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(rc.loadInfoWindow());
    ASSERT_EQ(sp->getWidgets().size(), rc.getProds().size());
    const auto row = std::dynamic_pointer_cast<gui::Panel>(sp->getWidgets().front());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->getWidgets().size(), 3u);
    const auto& p = rc.getProds().front();
    // The product entry keeps pointers to its row's bar, picture and label; through them a step
    // can refresh the row without searching the panel.
    ASSERT_TRUE(p.progressBar && p.itemWidget && p.label);
    EXPECT_EQ(p.label->getText().toStdString(), tr(p.itmdCollected.getIT()->getTypeEnum()));
    const PictureText& pic = p.itemWidget->getPictureText();
    // The rate is found by its id and must be the layer right after the picture, since the checks
    // below read it by index.
    const auto stats = pic.getLayerIndexById("stats");
    ASSERT_EQ(stats, std::optional<std::size_t>(1));
    // A cooldown of 0 shows the upper bound of one item a step.
    EXPECT_EQ(std::get<PictureText::Text>(pic.getLayers()[1]).m_text.getString().toStdString(), "3000.0/min");

    // A recomputation rebuilds the rows with the real cooldown; a step refreshes the bar.
    rc.updateAllResourceIn();
    // Fetched again because the recomputation may replace the entries; p must not be used from
    // here on.
    const auto& q = rc.getProds().front();
    ASSERT_TRUE(q.itemWidget);
    char expected[32];
    // 3000 steps make a minute, so a cooldown of 3000 frames reads "1.0/min" and one of 6000
    // "0.5/min".
    std::snprintf(expected, sizeof expected, "%.1f/min", 3000.0 / q.CDFrame);
    EXPECT_EQ(
        std::get<PictureText::Text>(q.itemWidget->getPictureText().getLayers()[1]).m_text.getString().toStdString(),
        expected);
    f.step();
    EXPECT_EQ(q.progressBar->getMaximum(), q.CDFrame);
    // The bar shows elapsed frames, so it rises while the countdown falls.
    EXPECT_EQ(q.progressBar->getValue(), q.CDFrame - q.nbFrameLeft);
    // The preview panel: 30% of its parent wide, rows 0.3 of their width high, 2% of the width apart.
    const auto preview = std::dynamic_pointer_cast<MyScrollablePanel>(rc.getGuiForPreview());
    auto parent = gui::Group::create({1000.f, 1000.f});
    // The size is relative and gets its value only inside a parent. In one 1000 wide, each row is
    // 300 by 90 with gaps of 6: one product gives a height of 90, two give 186.
    parent->add(preview);
    const auto n = static_cast<float>(rc.getProds().size());
    ASSERT_EQ(preview->getWidgets().size(), rc.getProds().size());
    EXPECT_FLOAT_EQ(preview->getSize().x, 300.f);
    EXPECT_EQ(preview->getWidgets().front()->getSize(), gui::Vector2f(300.f, 90.f));
    EXPECT_FLOAT_EQ(preview->getSize().y, 90.f * n + 6.f * (n - 1.f));
    rc.unloadInfoWindow();
    // Unloading the window drops the bar but leaves the label pointer set, so a set label does not
    // mean that a window is open.
    EXPECT_FALSE(rc.getProds().front().progressBar);
    EXPECT_TRUE(rc.getProds().front().label);
}

} // namespace
