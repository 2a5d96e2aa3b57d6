// A fresh account builds an assembling machine on its main land, sets its recipe, fills its inputs with plates
// taken out of the cloud storage, changes its recipe (the plates come back), then destroys it. After each step the
// server's state is read with curl and scripts/land-items, never the client's view: the land-plus-cloud totals
// stay the same.
#include "panels/LiveLand.hpp"

#include "Components/C_RecipeProcessing.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/RecipePicker/RecipePicker.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Systems/Toolbox.hpp"

#include <gtest/gtest.h>

namespace {

using panels_support::countsOf;

template <class W> std::shared_ptr<W> topLayer() {
    for (const gui::Widget::Ptr& w : GuiManager::get().getGui().getWidgets())
        if (auto found = std::dynamic_pointer_cast<W>(w))
            return found;
    return nullptr;
}

// The first recipe of the machine that takes plates, and another one.
std::pair<std::shared_ptr<const Recipe>, std::shared_ptr<const Recipe>>
platesRecipeAndAnother(const C_RecipeProcessing& c) {
    std::shared_ptr<const Recipe> plates;
    std::shared_ptr<const Recipe> other;
    for (const auto& r : c.m_info->getAvailableRecipes()) {
        bool takesPlates = false;
        for (const ItemStack& s : r->getInputs().getItemsWithoutConstraint())
            takesPlates = takesPlates || s.getIT()->getTypeEnum() == "IRON_PLATE";
        if (takesPlates && !plates)
            plates = r;
        else if (!other)
            other = r;
    }
    return {plates, other};
}

TEST(ToolboxServer, RecipeChangesAndADestroyKeepEveryItem) {
    land_support::prepareDisplayProcess();
    panels_support::LiveLand live("tess@example.org", "Tess");
    SceneBase& scene = *live.f->scene;
    const gui::Vector2f guiSize = GuiManager::get().getGui().getSize();
    GuiManager::get().getGui().setSize({1280.f, 720.f});

    const ecs::entity machine = live.payAndBuild({{PresetEntity::BUILDING_ASS, live.freeTile({2, 2})}}).at(0);
    ecs::registry& reg = scene.getRegistry();
    ASSERT_TRUE(reg.valid(machine));
    // No step crafts between the snapshots.
    scene.setPaused(true);
    const auto [platesRecipe, other] = platesRecipeAndAnother(reg.get<C_RecipeProcessing>(machine));
    ASSERT_TRUE(platesRecipe && other);
    auto setRecipe = [&](const std::shared_ptr<const Recipe>& recipe) {
        scene.getToolbox().selectEntities({machine}, false);
        scene.getToolbox().openRecipePicker<C_RecipeProcessing>();
        const auto picker = topLayer<RecipePicker<Recipe>>();
        ASSERT_TRUE(picker);
        picker->onSelect.emit(picker.get(), recipe);
        ASSERT_TRUE(live.pump());
    };

    // A recipe on the empty machine.
    const nlohmann::json s0 = live.snapshot("s0");
    setRecipe(platesRecipe);
    EXPECT_EQ(reg.get<C_RecipeProcessing>(machine).m_recipe, platesRecipe);
    live.snapshot("s1");
    EXPECT_EQ(live.compare("s0", "s1"), 0);

    // The test's own filling: 5 plates out of the storage into the machine's input, saved.
    Inventory five;
    five.addItem(ItemStack(land_support::item("IRON_PLATE"), 5));
    const std::string taken = live.post(MapService::kRemoveAvailableItemsFromStorage, nlohmann::json{{"inv", five}});
    ASSERT_EQ(taken.find("error"), std::string::npos) << taken;
    for (ItemStack& s : reg.get<C_RecipeProcessing>(machine).m_inputs)
        if (s.getIT()->getTypeEnum() == "IRON_PLATE")
            s.setNb(5);
    scene.cloudSaveLand();
    ASSERT_TRUE(live.pump());
    const nlohmann::json s2 = live.snapshot("s2");
    EXPECT_EQ(countsOf(s2, "IRON_PLATE").first, 5L);

    // Another recipe: the plates come back to the cloud storage.
    setRecipe(other);
    EXPECT_EQ(reg.get<C_RecipeProcessing>(machine).m_recipe, other);
    const nlohmann::json s3 = live.snapshot("s3");
    EXPECT_EQ(countsOf(s3, "IRON_PLATE").first, 0L);
    EXPECT_EQ(countsOf(s3, "IRON_PLATE").second, countsOf(s2, "IRON_PLATE").second + 5);
    EXPECT_EQ(live.compare("s2", "s3"), 0);

    // Destroyed: gone from the server's save, nothing lost.
    scene.getToolbox().selectEntities({machine}, false);
    scene.getToolbox().askDestroy();
    const auto dialog = topLayer<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    dialog->onChoice.emit(dialog.get(), 0u);
    ASSERT_TRUE(live.pump());
    EXPECT_FALSE(reg.valid(machine));
    live.snapshot("s4");
    EXPECT_EQ(live.compare("s3", "s4"), 0);
    EXPECT_TRUE(live.local.host.errors().empty());
    EXPECT_EQ(live.local.host.loginReturns(), 0);

    GuiManager::get().getGui().setSize(guiSize);
}

} // namespace
