// The machine groups in the bubble: their layout at 1280 x 720, what the tiles, the bar and the energy line show
// when built, a refill after a recipe change, and the simulation's refreshes through the program's hooks.
#include "panels/PanelsScene.hpp"

#include "Components/C_Furnace.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemStack.hpp"
#include "Systems/InfoWindowFn.hpp"

#include <gui/Label.hpp>
#include <gui/RichTextLabel.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using panels_support::PanelsScene;

const sf::Vector2i assemblerTile{1, 1};
const sf::Vector2i carTile{10, 1};
const sf::Vector2i furnaceTile{20, 1};
const sf::Vector2i improverTile{30, 1};
const sf::Vector2i emptyTile{40, 1};

std::string lastText(const PictureText& tile) {
    if (tile.getNbLayer() == 0)
        return "<no layer>";
    const auto* text = std::get_if<PictureText::Text>(&tile.getLayers().back());
    return text ? text->m_text.getString().toStdString() : "<picture>";
}
gui::Color lastColor(const PictureText& tile) {
    return std::get<PictureText::Text>(tile.getLayers().back()).m_text.getColor();
}
float pictureOpacity(const PictureText& tile) {
    return std::get<PictureText::Picture>(tile.getLayers().front()).m_sprite.getOpacity();
}

class MachineGroup : public PanelsScene {
protected:
    void SetUp() override {
        PanelsScene::SetUp();
        land_support::setRecipeOf(land.reg(), land.place(PresetEntity::BUILDING_ASS, assemblerTile),
                                  DataLoader::getRecipe(RecipeEnum::BELT));
        land_support::setRecipeOf(land.reg(), land.place(PresetEntity::VEH_ASS, carTile),
                                  DataLoader::getRecipe(RecipeEnum::FAST_CAR));
        land_support::setRecipeOf(land.reg(), land.place(PresetEntity::FURNACE, furnaceTile),
                                  DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON));
        land_support::setRecipeOf(land.reg(), land.place(PresetEntity::QUALITY_IMPROVER, improverTile),
                                  DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST));
        land.place(PresetEntity::PARTS_ASS, emptyTile);
        open(land);
    }

    PictureText tile(const std::string& name) {
        const auto w = shownWidget<PictureTextWidget>(name);
        return w ? w->getPictureText() : PictureText();
    }

    land_support::LandFixture land{48, 24};
};

TEST_F(MachineGroup, LayoutAt1280) {
    f.scene->selectEntity(entityOf(PresetEntity::BUILDING_ASS));
    const auto group = shown();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->getSize().x, 320.f);
    // Two inputs keep the side of a row of three: (320 - 3 x 16) / 3, centred, below a margin of 16.
    const float side = (320.f - 3.f * 16.f) / 3.f;
    const auto input0 = shownWidget<PictureTextWidget>("input0");
    const auto input1 = shownWidget<PictureTextWidget>("input1");
    ASSERT_TRUE(input0 && input1);
    EXPECT_FLOAT_EQ(input0->getSize().x, side);
    EXPECT_FLOAT_EQ(input0->getPosition().y, 16.f);
    EXPECT_FLOAT_EQ(input0->getPosition().x, 160.f - (16.f + 2.f * (side + 16.f)) / 2.f + 16.f);
    EXPECT_FLOAT_EQ(input1->getPosition().x - input0->getPosition().x, side + 16.f);
    const auto pb = shownWidget<FrameProgressBar>("pb");
    ASSERT_TRUE(pb);
    EXPECT_FLOAT_EQ(pb->getPosition().x, 8.f);
    EXPECT_FLOAT_EQ(pb->getPosition().y, 16.f + side + 16.f);
    EXPECT_FLOAT_EQ(pb->getSize().x, 264.f);
    EXPECT_FLOAT_EQ(pb->getSize().y, 40.f);
    // The book: 40 x 40, ending at the group's right edge, level with the bar.
    gui::Widget::Ptr book;
    for (const auto& w : group->getWidgets())
        if (w->getWidgetName().empty())
            book = w;
    ASSERT_TRUE(book);
    EXPECT_FLOAT_EQ(book->getPosition().x + book->getSize().x, 320.f);
    EXPECT_FLOAT_EQ(book->getPosition().y, pb->getPosition().y);
    EXPECT_FLOAT_EQ(book->getSize().y, 40.f);
    // Bubble as high as the content: the output row and its margin.
    const auto output0 = shownWidget<PictureTextWidget>("output0");
    ASSERT_TRUE(output0);
    EXPECT_FLOAT_EQ(group->getSize().y, output0->getPosition().y + output0->getSize().y + 16.f);
    EXPECT_FLOAT_EQ(infoWindow().getBubble().getSize().y, group->getSize().y);

    // One input: a tile of (320 - 2 x 16) / 3.
    f.scene->selectEntity(entityOf(PresetEntity::FURNACE));
    const auto oreInput = shownWidget<PictureTextWidget>("input0");
    ASSERT_TRUE(oreInput);
    EXPECT_FLOAT_EQ(oreInput->getSize().x, 96.f);
    EXPECT_FLOAT_EQ(oreInput->getPosition().x, 112.f);

    // Four inputs shrink the tiles so that the row fills the width: (320 - 5 x 16) / 4.
    f.scene->selectEntity(entityOf(PresetEntity::VEH_ASS));
    const auto carInput = shownWidget<PictureTextWidget>("input3");
    ASSERT_TRUE(carInput);
    EXPECT_FLOAT_EQ(carInput->getSize().x, 60.f);
    EXPECT_FLOAT_EQ(carInput->getPosition().x, 16.f + 3.f * 76.f);
}

// The book opens the recipe's page beside the bubble; the page goes when the bubble shows something else.
TEST_F(MachineGroup, TheBookOpensTheRecipesPageThatClosesWithTheGroup) {
    f.scene->selectEntity(entityOf(PresetEntity::BUILDING_ASS));
    const auto group = shown();
    ASSERT_TRUE(group);
    std::shared_ptr<ComboButton> book;
    for (const auto& w : group->getWidgets())
        if (auto b = std::dynamic_pointer_cast<ComboButton>(w))
            book = b;
    ASSERT_TRUE(book);
    book->onClick.emit(book.get(), gui::Vector2f(1.f, 1.f));
    std::shared_ptr<Encyclopedia> page;
    for (const auto& w : GuiManager::get().getGui().getWidgets())
        if (auto e = std::dynamic_pointer_cast<Encyclopedia>(w))
            page = e;
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getSize(), gui::Vector2f(640.f, 684.f));
    f.scene->selectEntity(entityOf(PresetEntity::FURNACE));
    const auto& all = GuiManager::get().getGui().getWidgets();
    EXPECT_EQ(std::find(all.begin(), all.end(), page), all.end());
}

TEST_F(MachineGroup, BarMaximumFollowsTheQuality) {
    const ecs::entity machine = entityOf(PresetEntity::BUILDING_ASS);
    struct Case {
        std::optional<QualityEnum> quality;
        unsigned int maximum;
    };
    // 15000 steps at base factor 1: times 1.1 at bronze, 2 at gold.
    for (const Case& c :
         {Case{std::nullopt, 15000u}, Case{QualityEnum::BRONZE, 13636u}, Case{QualityEnum::GOLD, 7500u}}) {
        SCOPED_TRACE(c.maximum);
        f.scene->deselectEntity();
        if (c.quality)
            reg().emplace_or_replace<C_Quality>(machine).m_quality = *c.quality;
        f.scene->selectEntity(machine);
        const auto pb = shownWidget<FrameProgressBar>("pb");
        ASSERT_TRUE(pb);
        EXPECT_EQ(pb->getMaximum(), c.maximum);
        EXPECT_EQ(pb->getMinimum(), 0u);
    }
}

TEST_F(MachineGroup, CountsColoursAndDimmedOutputs) {
    const ecs::entity machine = entityOf(PresetEntity::BUILDING_ASS);
    auto& c = reg().get<C_RecipeProcessing>(machine);
    // The belt needs 5 IRON_PLATE and 2 GEAR: one at the amount, one short.
    c.m_inputs[0].setNb(5);
    c.m_inputs[1].setNb(1);
    f.scene->selectEntity(machine);
    EXPECT_EQ(lastText(tile("input0")), "5");
    EXPECT_EQ(lastColor(tile("input0")), gui::Color(0, 255, 0, 255));
    EXPECT_EQ(lastText(tile("input1")), "1");
    EXPECT_EQ(lastColor(tile("input1")), gui::Color(255, 0, 0, 255));
    EXPECT_EQ(lastText(tile("output0")), "");
    EXPECT_FLOAT_EQ(pictureOpacity(tile("output0")), 0.5f);

    const ecs::entity furnace = entityOf(PresetEntity::FURNACE);
    const unsigned int consumed = DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON)->getConsumedEnergy();
    for (const auto& [energy, colour] : {std::pair{consumed, "#00ff00"}, std::pair{consumed - 1, "#ff0000"}}) {
        f.scene->deselectEntity();
        reg().get<C_Furnace>(furnace).m_energy = energy;
        f.scene->selectEntity(furnace);
        const auto label = shownWidget<gui::RichTextLabel>("energy");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getText().toStdString(), "Energy: <color=" + std::string(colour) + ">" +
                                                      std::to_string(energy) + "</color>/" + std::to_string(consumed));
    }

    // An improver with nothing waiting and nothing improved: both named tiles, empty.
    f.scene->selectEntity(entityOf(PresetEntity::QUALITY_IMPROVER));
    EXPECT_EQ(tile("inputToImprove").getNbLayer(), 0u);
    EXPECT_EQ(tile("output").getNbLayer(), 0u);
    EXPECT_TRUE(shownWidget<FrameProgressBar>("pb"));

    // No recipe: only the label.
    f.scene->selectEntity(entityOf(PresetEntity::PARTS_ASS));
    const auto group = shown();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->getWidgets().size(), 1u);
    const auto label = std::dynamic_pointer_cast<gui::Label>(group->getWidgets()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getText().toStdString(), "No selected recipe");
    EXPECT_FLOAT_EQ(group->getSize().x, 320.f);
}

TEST_F(MachineGroup, ARefillReplacesEveryWidgetAndTheBubbleTakesTheNewHeight) {
    const ecs::entity car = entityOf(PresetEntity::VEH_ASS);
    f.scene->selectEntity(car);
    const auto group = shown();
    ASSERT_TRUE(group);
    const float before = group->getSize().y;
    auto& c = reg().get<C_RecipeProcessing>(car);
    land_support::setRecipeOf(reg(), car, DataLoader::getRecipe(RecipeEnum::VAN));
    Systems::InfoWindowFn::populateGroup(c, std::nullopt, c.m_widgetInfoWindow);
    EXPECT_EQ(shown(), group) << "the same group stays in the bubble";
    EXPECT_TRUE(group->get("input2"));
    EXPECT_FALSE(group->get("input3"));
    EXPECT_NE(group->getSize().y, before);
    EXPECT_FLOAT_EQ(infoWindow().getBubble().getSize().y, group->getSize().y);

    c.m_recipe.reset();
    Systems::InfoWindowFn::populateGroup(c, std::nullopt, c.m_widgetInfoWindow);
    EXPECT_EQ(group->getWidgets().size(), 1u);
    EXPECT_FALSE(group->get("pb"));
    EXPECT_FLOAT_EQ(infoWindow().getBubble().getSize().y, group->getSize().y);
}

// The running land changes the shown group in place: a batch starts and its bar fills.
TEST_F(MachineGroup, TheLandRefreshesTheShownGroup) {
    const ecs::entity machine = entityOf(PresetEntity::BUILDING_ASS);
    auto& c = reg().get<C_RecipeProcessing>(machine);
    c.m_inputs[0].setNb(5);
    c.m_inputs[1].setNb(2);
    f.scene->selectEntity(machine);
    EXPECT_EQ(lastColor(tile("input0")), gui::Color(0, 255, 0, 255));
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_TRUE(c.m_producing);
    // The batch took the inputs: the counts show 0, in red, and the bar moved.
    EXPECT_EQ(lastText(tile("input0")), "0");
    EXPECT_EQ(lastColor(tile("input0")), gui::Color(255, 0, 0, 255));
    const auto pb = shownWidget<FrameProgressBar>("pb");
    ASSERT_TRUE(pb);
    EXPECT_GT(pb->getValue(), 0u);
    EXPECT_EQ(pb->getValue(), pb->getMaximum() - c.m_nbFrameLeft);

    // Energy arriving in a furnace rebuilds its line.
    const ecs::entity furnace = entityOf(PresetEntity::FURNACE);
    f.scene->selectEntity(furnace);
    auto& fc = reg().get<C_Furnace>(furnace);
    fc.m_inputs[0].setNb(5);
    fc.m_energy = 500;
    for (int i = 0; i < 30; ++i)
        frame();
    const auto energy = shownWidget<gui::RichTextLabel>("energy");
    ASSERT_TRUE(energy);
    EXPECT_EQ(energy->getText().toStdString(),
              "Energy: <color=" + std::string(fc.m_energy >= 100 ? "#00ff00" : "#ff0000") + ">" +
                  std::to_string(fc.m_energy) + "</color>/100");
    EXPECT_LT(fc.m_energy, 500u) << "the batch consumed energy";
}

} // namespace
