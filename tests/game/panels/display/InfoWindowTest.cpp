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
#include "Graphics/TGUI/Widget/UnfocusableCanvas.hpp"
#include "Item/ItemStack.hpp"
#include "Tutorial/Tutorial.hpp"

#include <gui/Group.hpp>

#include <gtest/gtest.h>

namespace {

using panels_support::PanelsScene;

const sf::Vector2i chestTile{1, 1};
const sf::Vector2i machineTile{4, 1};
const sf::Vector2i furnaceTile{8, 1};

class InfoWindow : public PanelsScene {
protected:
    void SetUp() override {
        PanelsScene::SetUp();
        land.reg().get<C_ItemContainer>(land.place(PresetEntity::CHEST, chestTile))
            .m_inv.addItem(ItemStack(land_support::item("IRON_PLATE"), 7));
        const ecs::entity machine = land.place(PresetEntity::BUILDING_ASS, machineTile);
        land_support::setRecipeOf(land.reg(), machine, DataLoader::getRecipe(RecipeEnum::BELT));
        land.place(PresetEntity::FURNACE, furnaceTile);
        land.place(PresetEntity::BELT, {1, 6}, Orientation::W_E);
        land.place(PresetEntity::BELT, {2, 6}, Orientation::W_E);
        open(land);
    }

    std::shared_ptr<gui::Widget> layerWidget(const char* name) const {
        return infoWindowLayer()->get(gui::String(name));
    }
    std::shared_ptr<gui::Group> infoWindowLayer() const { return f.scene->getInfoWindow().getLayer(); }

    land_support::LandFixture land{16, 10};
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

TEST_F(InfoWindow, GroupsSitAtTheRightEdgeOfTheWindowAndTheBubbleFollows) {
    f.scene->selectEntity(entityAt(machineTile));
    auto group = shown();
    ASSERT_TRUE(group);
    EXPECT_EQ(layerWidget("widgetInBubble"), group);
    EXPECT_TRUE(infoWindow().getCanvas()->isVisible());
    EXPECT_FLOAT_EQ(group->getSize().x, 320.f);
    EXPECT_NEAR(group->getPosition().x, 870.4f, 1e-3);
    EXPECT_NEAR(group->getPosition().y, 50.4f, 1e-3);
    EXPECT_EQ(infoWindow().getBubble().getPosition(), sf::Vector2f(group->getPosition().x, group->getPosition().y));
    EXPECT_EQ(infoWindow().getBubble().getSize(), sf::Vector2f(group->getSize().x, group->getSize().y));

    f.scene->selectEntity(entityAt(chestTile));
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

} // namespace
