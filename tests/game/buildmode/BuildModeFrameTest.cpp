// Build mode's frame in the scene: the strip filled from the cloud storage, the first preview's place, the inserter
// hint, the encyclopedia and help windows, leaving by Escape, the GUI switched off while the fetch is pending, and
// the detailed mode given back.

#include "BuildModeSceneFixture.hpp"

#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace buildmode_test;
using Strip = std::vector<std::pair<std::string, std::uint32_t>>;

// The two chests are placed before the land is opened, so the scene starts with them; (2, 2) and
// (3, 2) are the buildings the tests click on.
class BuildModeFrame : public BuildModeScene {
protected:
    void SetUp() override {
        BuildModeScene::SetUp();
        land.place(PresetEntity::CHEST, {2, 2});
        land.place(PresetEntity::CHEST, {3, 2});
        open(land);
    }
    // Meant for a moment with exactly one preview, as its tile is read from the front of the list.
    sf::Vector2i previewTile() {
        EXPECT_EQ(bm().getPreviewEntities().size(), 1u);
        return reg().get<C_Tileable>(bm().getPreviewEntities().front()).getPosTile();
    }

    land_support::LandFixture land{32, 32};
};

TEST_F(BuildModeFrame, TheStripShowsTheAvailablePlaceableStacksMerged) {
    // In the storage rows a third field of nullopt marks a reserved stack and a number one
    // available only later. In the first case, 5 free drills, 3 reserved ones and 10 plates leave
    // just the 5 drills.
    struct Case {
        const char* name;
        std::vector<Stack> storage;
        Strip shown;
    };
    const std::vector<Case> cases{
        {"reserved and non-placing left out",
         {{"MINERAL_DRILL", 5}, {"MINERAL_DRILL", 3, std::nullopt}, {"IRON_PLATE", 10}},
         {{"MINERAL_DRILL", 5}}},
        {"equal stacks merged", {{"CHEST", 2}, {"CHEST", 3}}, {{"CHEST", 5}}},
        {"available later", {{"CHEST", 2, 1000}, {"BELT", 4}}, {{"BELT", 4}}},
        {"nothing placeable", {{"IRON_PLATE", 10}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case enters the mode and quits it again, so each sends one storage request, which
        // the count after the loop relies on.
        enter(c.storage);
        EXPECT_EQ(strip(), c.shown);
        EXPECT_TRUE(bm().isGuiEnabled());
        EXPECT_EQ(GuiManager::get().getWidget<gui::Widget>("groupBuildMode"), bm().getGroup());
        f.scene->quitBuildMode();
    }
    EXPECT_EQ(bodiesOf(routeStorage).size(), cases.size());
}

TEST_F(BuildModeFrame, ARefusedOrUnusableFetchKeepsTheStripAndGivesTheGuiBack) {
    enter({{"CHEST", 2}});
    // Three ways to be unusable: an error from the server, a body that is not JSON, and JSON
    // without the storage.
    for (const std::string body : {R"({"error":"Not logged"})", "<html>", R"({"server_time":{"us":1}})"}) {
        SCOPED_TRACE(body);
        // Emptied for each body, so that exactly one message is expected at the end of the round.
        client.host().clear();
        // The reply is held back so that the pending state can be looked at: GUI off and clicks
        // refused until completeLast delivers it.
        client.hold(routeStorage);
        bm().fetchInventory();
        EXPECT_FALSE(bm().isGuiEnabled());
        EXPECT_FALSE(bm().onClick(onTile({3, 3})));
        completeLast(routeStorage, body);
        replies();
        EXPECT_TRUE(bm().isGuiEnabled());
        // Still the two chests of the first, good fetch.
        EXPECT_EQ(strip(), (Strip{{"CHEST", 2}}));
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("Error in getting storage")});
    }
}

TEST_F(BuildModeFrame, TheFirstPreviewStandsUnderTheWindowCentreTheNextWhereTheLastOneStood) {
    // The answer to taking one chest is the storage that remains: 5 - 1 = 4 chests.
    client.answer(routeTake, client_support::reply(200, storageBody({{"CHEST", 4}, {"BELT", 3}})));
    enter({{"CHEST", 5}, {"BELT", 3}});
    choose("CHEST");
    // The window's centre pixel (640, 360) lies in tile (6, 3).
    EXPECT_EQ(previewTile(), sf::Vector2i(6, 3));
    // Builds the chest on (6, 3); the next preview then stands one tile to the right, on (7, 3).
    bm().tryValidatePreviewEntity();
    replies();
    expectPreviewsListed();
    EXPECT_EQ(previewTile(), sf::Vector2i(7, 3));
    // Another item starts where the last preview stood.
    choose("BELT");
    EXPECT_EQ(previewTile(), sf::Vector2i(7, 3));
}

TEST_F(BuildModeFrame, TheInserterHintShowsForAnInserterOnly) {
    enter({{"CHEST", 5}, {"INSERTER", 3}});
    // Looked up anew at each call, since the panel comes and goes; null means it is not shown.
    const auto hint = [&] { return bm().getGroup()->get("panelHelp"); };
    choose("INSERTER");
    EXPECT_TRUE(hint());
    // An inserter needs two buildings, so choosing it makes no preview yet, unlike the chest
    // below.
    EXPECT_TRUE(bm().getPreviewEntities().empty());
    choose("CHEST");
    EXPECT_FALSE(hint());
    EXPECT_EQ(bm().getPreviewEntities().size(), 1u);
    choose("INSERTER");
    // Clearing the choice keeps the hint.
    choose("INSERTER");
    EXPECT_FALSE(bm().getSelectedItem());
    EXPECT_TRUE(hint());
    EXPECT_TRUE(bm().getPreviewEntities().empty());
}

TEST_F(BuildModeFrame, EscapeLeavesLikeTheBackButtonButNotWhileTheFetchIsPending) {
    for (const bool detailed : {false, true}) {
        SCOPED_TRACE(detailed);
        // The mode turns detailed drawing on for its stay and must give back what was set before,
        // so both starting values are tried.
        f.scene->setDetailedMode(detailed);
        client.hold(routeStorage);
        f.scene->launchBuildMode();
        EXPECT_TRUE(f.scene->isDetailedMode());
        // This shared pointer keeps the group alive while its own close signal ends the mode.
        const auto group = bm().getGroup();
        // The fetch is still pending here, so the close request has no effect and the mode stays.
        group->onClose.emit(group.get());
        ASSERT_TRUE(f.scene->getBuildMode());
        EXPECT_FALSE(bm().onDragStart(onTile({2, 2})));
        completeLast(routeStorage, storageBody({{"CHEST", 1}}));
        replies();
        choose("CHEST");
        // The same signal after the reply: the mode ends and takes the chest's preview with it.
        group->onClose.emit(group.get());
        EXPECT_FALSE(f.scene->getBuildMode());
        EXPECT_EQ(f.scene->isDetailedMode(), detailed);
        EXPECT_FALSE(GuiManager::get().getWidget<gui::Widget>("groupBuildMode"));
        expectNoPreviewLeft();
    }
}

// The top-level window of that type pushed on the GUI, if any.
template <class Window> std::shared_ptr<Window> shownWindow() {
    // Looks at the top-level widgets only and returns the first of the wanted type.
    for (const gui::Widget::Ptr& w : GuiManager::get().getGui().getWidgets())
        if (auto window = std::dynamic_pointer_cast<Window>(w))
            return window;
    return nullptr;
}

TEST_F(BuildModeFrame, TheEncyclopediaOpensOnTheChosenItemOrTheSelectedBuildingAndTheHelpPageOpens) {
    enter({{"BELT", 2}});
    // The buttons without a name: help, back, encyclopedia, in that order.
    std::vector<ComboButton::Ptr> buttons;
    for (const gui::Widget::Ptr& w : bm().getGroup()->getWidgets())
        if (auto b = std::dynamic_pointer_cast<ComboButton>(w))
            buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 3u);
    // Emits the button's signal directly, so the position given does not matter.
    const auto press = [](const ComboButton::Ptr& b) { b->onClick.emit(b.get(), gui::Vector2f(0.f, 0.f)); };
    // The set-ups build on each other and must keep their order: the belt is chosen, a click on
    // the first chest drops that choice and selects the chest, and a click with control held adds
    // the second. Two buildings give the empty route.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        Encyclopedia::Route route;
    };
    const TileMapTerrain& tm = f.scene->getTileMap();
    const std::vector<Case> cases{
        {"the chosen item", [&] { choose("BELT"); },
         Encyclopedia::getRouteFor(ItemStack(land_support::item("BELT"), 1))},
        {"one building",
         [&] {
             click({2, 2});
         },
         Encyclopedia::getRouteFor(DataLoader::getPresetEntityType(PresetEntity::CHEST))},
        {"two buildings",
         [&] {
             f.scene->setLeftControlHeld([] { return true; });
             click({3, 2});
             f.scene->setLeftControlHeld([] { return false; });
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        press(buttons[2]);
        const auto encyclopedia = shownWindow<Encyclopedia>();
        ASSERT_TRUE(encyclopedia);
        EXPECT_EQ(encyclopedia->getCurrentRoute(), c.route);
        encyclopedia->onClose.emit(encyclopedia.get());
        EXPECT_FALSE(shownWindow<Encyclopedia>());
    }
    EXPECT_EQ(bm().getSelectedEntities().size(), 2u);
    EXPECT_NE(tm.getEntityAt({3, 2}), ecs::null);
    // Each click opens a new help page, centred at 85 % of the window; closing it mid-decoding never waits.
    std::weak_ptr<BuildModeExpl> previous;
    for (int click = 0; click < 2; ++click) {
        press(buttons[0]);
        const auto help = shownWindow<BuildModeExpl>();
        ASSERT_TRUE(help);
        EXPECT_TRUE(previous.expired());
        const gui::Vector2f root = GuiManager::get().getGui().getSize();
        EXPECT_FLOAT_EQ(help->getSize().x, 0.85f * root.x);
        EXPECT_FLOAT_EQ(help->getSize().y, 0.85f * root.y);
        // Centred, the page leaves (1 - 0.85) / 2 = 0.075 of the width on each side.
        EXPECT_FLOAT_EQ(help->getAbsolutePosition().x, 0.075f * root.x);
        help->onClose.emit(help.get());
        EXPECT_FALSE(shownWindow<BuildModeExpl>());
        previous = help;
    }
}

TEST_F(BuildModeFrame, RepliesAfterLeavingTouchNothing) {
    client.hold(routeStorage);
    // Left before its fetch went out: the fetch is dropped unsent.
    f.scene->launchBuildMode();
    f.scene->quitBuildMode();
    // Even after a frame has passed, the request of a mode already left must not go out.
    f.frame(sf::milliseconds(20));
    EXPECT_EQ(countOf(routeStorage), 0u);
    f.scene->launchBuildMode();
    // This time the mode lives long enough to send its fetch, which stays held until after the
    // mode is gone.
    replies();
    f.scene->quitBuildMode();
    // The mode is destroyed at the next frame; its reply comes later still.
    f.frame(sf::milliseconds(20));
    completeLast(routeStorage, storageBody({{"CHEST", 1}}));
    replies();
    // The late reply must neither bring the mode back nor report an error.
    EXPECT_FALSE(f.scene->getBuildMode());
    EXPECT_TRUE(client.host().errors().empty());
}

} // namespace
