// The information window in the scene: which group the selection shows, where the bubble sits, and what each
// selection change leaves in the components.
#include "panels/PanelsScene.hpp"

#include "Components/C_BeltPath.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/UnfocusableCanvas.hpp"
#include "Item/ItemStack.hpp"
#include "Tutorial/Tutorial.hpp"

#include <gui/Group.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using panels_support::PanelsScene;

const sf::Vector2i chestTile{1, 1};
const sf::Vector2i machineTile{4, 1};
const sf::Vector2i furnaceTile{12, 1};
const sf::Vector2i drillTile{20, 1};

class InfoWindow : public PanelsScene {
protected:
    void SetUp() override {
        PanelsScene::SetUp();
        land.reg()
            .get<C_ItemContainer>(land.place(PresetEntity::CHEST, chestTile))
            .m_inv.addItem(ItemStack(land_support::item("IRON_PLATE"), 7));
        const ecs::entity machine = land.place(PresetEntity::BUILDING_ASS, machineTile);
        land_support::setRecipeOf(land.reg(), machine, DataLoader::getRecipe(RecipeEnum::BELT));
        land.place(PresetEntity::FURNACE, furnaceTile);
        land.place(PresetEntity::MINERAL_DRILL, drillTile);
        land.place(PresetEntity::BELT, {1, 14}, Orientation::W_E);
        land.place(PresetEntity::BELT, {2, 14}, Orientation::W_E);
        open(land);
    }

    std::shared_ptr<gui::Widget> layerWidget(const char* name) const {
        return infoWindowLayer()->get(gui::String(name));
    }
    std::shared_ptr<gui::Group> infoWindowLayer() const { return f.scene->getInfoWindow().getLayer(); }

    land_support::LandFixture land{32, 20};
};

TEST_F(InfoWindow, TheLayerLiesRightAboveTheHudWithItsCanvasHidden) {
    const auto layer = infoWindowLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(GuiManager::get().getWidget<gui::Group>("groupInfoWindow"), layer);
    ASSERT_EQ(layer->getWidgets().size(), 1u);
    EXPECT_EQ(layer->getWidgets()[0], infoWindow().getCanvas());
    EXPECT_FALSE(infoWindow().getCanvas()->isVisible());
    EXPECT_FALSE(infoWindow().getWidget());
}

TEST_F(InfoWindow, TheLayerLeavesTheGuiWithTheScene) {
    f.scene->selectEntity(entityOf(PresetEntity::BUILDING_ASS));
    const std::weak_ptr<gui::Group> layer = infoWindowLayer();
    f.scene.reset();
    EXPECT_FALSE(GuiManager::get().getWidget<gui::Group>("groupInfoWindow"));
    EXPECT_TRUE(layer.expired());
}

// Whether any pixel of the canvas is drawn.
bool canvasDrawn(UnfocusableCanvas& canvas) {
    const sf::Image image = canvas.getRenderTexture().getTexture().copyToImage();
    for (unsigned y = 0; y < image.getSize().y; ++y)
        for (unsigned x = 0; x < image.getSize().x; ++x)
            if (image.getPixel(x, y).a != 0)
                return true;
    return false;
}

TEST_F(InfoWindow, TheCanvasHoldsTheBubbleOnlyWhileSomethingIsShown) {
    UnfocusableCanvas& canvas = *infoWindow().getCanvas();
    f.scene->selectEntity(entityOf(PresetEntity::BUILDING_ASS));
    frame();
    EXPECT_TRUE(canvasDrawn(canvas));
    f.scene->deselectEntity();
    EXPECT_FALSE(canvasDrawn(canvas));
    // Selected and deselected again before a frame drew it: still clear.
    f.scene->selectEntity(entityOf(PresetEntity::CHEST));
    f.scene->deselectEntity();
    f.scene->deselectEntity();
    EXPECT_FALSE(canvasDrawn(canvas));
    // Another selection straight after a drawn one: the frame draws the new bubble, the deselect clears it.
    f.scene->selectEntity(entityOf(PresetEntity::CHEST));
    frame();
    f.scene->selectEntity(entityOf(PresetEntity::BUILDING_ASS));
    frame();
    EXPECT_TRUE(canvasDrawn(canvas));
    f.scene->deselectEntity();
    EXPECT_FALSE(canvasDrawn(canvas));
}

TEST_F(InfoWindow, GroupsSitAtTheRightEdgeOfTheWindowAndTheBubbleFollows) {
    f.scene->selectEntity(entityOf(PresetEntity::BUILDING_ASS));
    auto group = shown();
    ASSERT_TRUE(group);
    EXPECT_EQ(layerWidget("widgetInBubble"), group);
    EXPECT_TRUE(infoWindow().getCanvas()->isVisible());
    EXPECT_FLOAT_EQ(group->getSize().x, 320.f);
    EXPECT_NEAR(group->getPosition().x, 870.4f, 1e-3);
    EXPECT_NEAR(group->getPosition().y, 50.4f, 1e-3);
    EXPECT_EQ(infoWindow().getBubble().getPosition(), sf::Vector2f(group->getPosition().x, group->getPosition().y));
    EXPECT_EQ(infoWindow().getBubble().getSize(), sf::Vector2f(group->getSize().x, group->getSize().y));

    f.scene->selectEntity(entityOf(PresetEntity::CHEST));
    group = shown();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->getSize().x, 384.f);
    EXPECT_FLOAT_EQ(group->getSize().y, 480.f);
    EXPECT_NEAR(group->getPosition().x, 806.4f, 1e-3);

    // A larger window: the right edge stays at 93 % and the top at 7 %, the bubble with them.
    GuiManager::get().getGui().setSize({1600.f, 900.f});
    f.scene->resizedEventHandler({1600, 900});
    EXPECT_NEAR(group->getPosition().x + group->getSize().x, 0.93f * 1600.f, 1e-3);
    EXPECT_NEAR(group->getPosition().y, 0.07f * 900.f, 1e-3);
    EXPECT_EQ(infoWindow().getBubble().getPosition(), sf::Vector2f(group->getPosition().x, group->getPosition().y));
    EXPECT_EQ(infoWindow().getBubble().getSize(), sf::Vector2f(group->getSize().x, group->getSize().y));
}

ecs::entity beltPath(ecs::registry& reg) {
    for (const ecs::entity e : reg.view<C_BeltPath>())
        return e;
    return ecs::null;
}

// The components that keep a shown group, counted over the whole land: the window shows one at most.
int groupsKept(ecs::registry& reg) {
    int n = 0;
    for (const ecs::entity e : reg.view<C_ItemContainer>())
        n += reg.get<C_ItemContainer>(e).m_widgetInfoWindow ? 1 : 0;
    for (const ecs::entity e : reg.view<C_RecipeProcessing>())
        n += reg.get<C_RecipeProcessing>(e).m_widgetInfoWindow ? 1 : 0;
    for (const ecs::entity e : reg.view<C_Furnace>())
        n += reg.get<C_Furnace>(e).m_widgetInfoWindow ? 1 : 0;
    for (const ecs::entity e : reg.view<C_ResourceCollector>())
        n += reg.get<C_ResourceCollector>(e).getPanel() ? 1 : 0;
    return n;
}

TEST_F(InfoWindow, WhatTheSelectionShows) {
    const ecs::entity chest = entityOf(PresetEntity::CHEST);
    const ecs::entity machine = entityOf(PresetEntity::BUILDING_ASS);
    const ecs::entity drill = entityOf(PresetEntity::MINERAL_DRILL);
    // A chest beats every other component, a collector the machines.
    reg().emplace<C_RecipeProcessing>(chest);
    reg().emplace<C_RecipeProcessing>(drill);
    // The tutorial awaits the move to the cloud storage: a shown chest gets its button framed.
    Tutorial& tutorial = Tutorial::get();
    tutorial.resetForTests();
    tutorial.restart();
    for (const TutorialAction a :
         {TutorialAction::DrillPlaced, TutorialAction::ChestPlaced, TutorialAction::InserterPlaced})
        tutorial.receiveAction(a);
    ASSERT_EQ(tutorial.getPosition(), (TutorialPosition{1, 0}));

    struct Case {
        const char* name;
        ecs::entity entity;
        const char* namedWidget; // in the shown group; null: nothing shown
    };
    const std::vector<Case> cases{
        {"chest", chest, "itemContainer"},
        {"machine", machine, "pb"},
        {"furnace without recipe", entityOf(PresetEntity::FURNACE), nullptr},
        {"belt path", beltPath(reg()), nullptr},
        {"collector", drill, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(reg().valid(c.entity));
        f.scene->selectEntity(c.entity);
        EXPECT_LE(groupsKept(reg()), 1);
        if (std::string(c.name) == "belt path") {
            EXPECT_FALSE(infoWindow().getWidget());
            EXPECT_EQ(infoWindow().getEntityShown(), ecs::null);
            EXPECT_FALSE(infoWindow().getCanvas()->isVisible());
            ASSERT_EQ(infoWindowLayer()->getWidgets().size(), 1u);
            EXPECT_FALSE(GuiManager::get().getWidget<gui::Widget>("selectorBtnMoveItem"))
                << "no widget, no tutorial refresh";
            continue;
        }
        EXPECT_EQ(static_cast<bool>(shown()->get("selectorBtnMoveItem")), c.entity == chest)
            << "the tutorial refreshed for the shown widget";
        EXPECT_EQ(infoWindow().getEntityShown(), c.entity);
        ASSERT_TRUE(infoWindow().getWidget());
        EXPECT_EQ(layerWidget("widgetInBubble"), infoWindow().getWidget());
        if (c.namedWidget != nullptr) {
            EXPECT_TRUE(shown()->get(c.namedWidget));
        }
    }
    // The chest's and the drill's recipe components were never asked.
    EXPECT_FALSE(reg().get<C_RecipeProcessing>(chest).m_widgetInfoWindow);
    EXPECT_FALSE(reg().get<C_RecipeProcessing>(drill).m_widgetInfoWindow);
    EXPECT_TRUE(reg().get<C_ResourceCollector>(drill).getPanel());
    EXPECT_EQ(infoWindow().getWidget(),
              std::static_pointer_cast<gui::Widget>(reg().get<C_ResourceCollector>(drill).getPanel()));
    tutorial.resetForTests();
}

TEST_F(InfoWindow, ANewSelectionDropsTheOldGroupAndDestroyingTheShownEntityDeselectsFirst) {
    const ecs::entity chest = entityOf(PresetEntity::CHEST);
    const ecs::entity machine = entityOf(PresetEntity::BUILDING_ASS);
    f.scene->selectEntity(machine);
    const auto machineGroup = reg().get<C_RecipeProcessing>(machine).m_widgetInfoWindow;
    ASSERT_TRUE(machineGroup);
    EXPECT_EQ(infoWindow().getWidget(), machineGroup);
    f.scene->selectEntity(chest);
    EXPECT_FALSE(reg().get<C_RecipeProcessing>(machine).m_widgetInfoWindow);
    EXPECT_EQ(infoWindow().getWidget(), reg().get<C_ItemContainer>(chest).m_widgetInfoWindow);
    EXPECT_FALSE(machineGroup->getParent()) << "the old group left the layer";

    f.scene->destroyEntity(chest);
    EXPECT_FALSE(infoWindow().getWidget());
    EXPECT_EQ(infoWindow().getEntityShown(), ecs::null);
    EXPECT_FALSE(infoWindow().getCanvas()->isVisible());
    // An invalid entity only deselects.
    f.scene->selectEntity(machine);
    infoWindow().selectEntity(chest);
    EXPECT_FALSE(infoWindow().getWidget());
    EXPECT_FALSE(reg().get<C_RecipeProcessing>(machine).m_widgetInfoWindow);
}

TEST_F(InfoWindow, TheTrailStartsAtTheEntityOnScreenAndTheBubbleBreathesOnlyWhileShown) {
    f.scene->selectEntity(entityOf(PresetEntity::CHEST));
    const Cloud& bubble = infoWindow().getBubble();
    ASSERT_FALSE(bubble.getLine().empty());
    // The chest's centre is (144, 144) with the identity view; the trail starts 15 % of the way to the bubble.
    const sf::Vector2f from(144.f, 144.f);
    const sf::Vector2f to = bubble.getCenter();
    const sf::Vector2f first = bubble.getLine().front().circle.getPosition();
    EXPECT_NEAR(first.x, from.x + 0.15f * (to.x - from.x), 1.f);
    EXPECT_NEAR(first.y, from.y + 0.15f * (to.y - from.y), 1.f);

    // A moved view aims the trail again.
    sf::View view = f.scene->getViewMap();
    view.move(96.f, 0.f);
    f.scene->setViewMap(view);
    EXPECT_NEAR(bubble.getLine().front().circle.getPosition().x, from.x - 96.f + 0.15f * (to.x - from.x + 96.f), 1.f);

    const float radius = bubble.getBubbles().front().circle.getRadius();
    frame();
    frame();
    EXPECT_NE(bubble.getBubbles().front().circle.getRadius(), radius);

    // While the world map is shown the scene does not animate the bubble.
    f.worldMap.setEnabled(true, f.scene.get());
    const float still = bubble.getBubbles().front().circle.getRadius();
    frame();
    frame();
    EXPECT_EQ(bubble.getBubbles().front().circle.getRadius(), still);
    f.worldMap.setEnabled(false, nullptr);
}

} // namespace
