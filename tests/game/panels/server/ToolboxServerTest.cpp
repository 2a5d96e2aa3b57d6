// Fresh accounts set recipes, change an inserter's filter and destroy buildings through the toolbox on their main
// land. After each step the server's state is read with curl and scripts/land-items, never the client's view: the
// land-plus-cloud totals stay the same, also when the real server refuses a refund.
#include "panels/LiveLand.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/RecipePicker/RecipePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Systems/Toolbox.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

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

// Fills every free slot of the cloud storage with full stacks of the item, topping up its stack first; the count
// added.
std::uint32_t fillStorageWith(panels_support::LiveLand& live, const std::string& itemId) {
    const nlohmann::json reply = nlohmann::json::parse(live.storageByCurl());
    const nlohmann::json& storage = reply.at("storage");
    const std::uint32_t maxStack = land_support::item(itemId).getIT()->getMaxStack();
    std::uint32_t held = 0;
    for (const nlohmann::json& s : storage.at("stacks"))
        if (s.at("is").at("item_type_meta_data").at("item_enum") == itemId)
            held += s.at("is").at("nb").get<std::uint32_t>();
    const auto freeSlots = storage.at("nb_slot").get<std::uint32_t>() - storage.at("stacks").size();
    const std::uint32_t count =
        (maxStack - held % maxStack) % maxStack + static_cast<std::uint32_t>(freeSlots) * maxStack;
    Inventory fill;
    fill.addItem(ItemStack(land_support::item(itemId), count));
    const std::string added = live.post(MapService::kAddAvailableItemsInStorage, nlohmann::json{{"inv", fill}});
    EXPECT_EQ(added.find("error"), std::string::npos) << added;
    return count;
}

void take(panels_support::LiveLand& live, const std::string& itemId, std::uint32_t count) {
    Inventory inv;
    inv.addItem(ItemStack(land_support::item(itemId), count));
    const std::string taken = live.post(MapService::kRemoveAvailableItemsFromStorage, nlohmann::json{{"inv", inv}});
    ASSERT_EQ(taken.find("error"), std::string::npos) << taken;
}

// "nb_slot" of curl's storage reply, read by python3.
long nbSlot(panels_support::LiveLand& live) {
    return std::stol("0" + live.python(live.storageByCurl(), "print(d[\"storage\"][\"nb_slot\"])"));
}

// The ids of the entities in curl's decoded land save.
std::set<std::uint32_t> savedIds(panels_support::LiveLand& live) {
    std::istringstream in(live.python(live.mapByCurl(), "save = land_counts.decode_save(d[\"save\"])\n"
                                                        "print(*(e[\"c_fromPresetEntity\"][\"id\"] "
                                                        "for e in save[\"entities\"]))"));
    std::set<std::uint32_t> ids;
    for (std::uint32_t id = 0; in >> id;)
        ids.insert(id);
    return ids;
}

TEST(ToolboxServer, RecipeChangesARefusalAndADestroyKeepEveryItem) {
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
    take(live, "IRON_PLATE", 5);
    for (ItemStack& s : reg.get<C_RecipeProcessing>(machine).m_inputs)
        if (s.getIT()->getTypeEnum() == "IRON_PLATE")
            s.setNb(5);
    scene.cloudSaveLand();
    ASSERT_TRUE(live.pump());
    const nlohmann::json s2 = live.snapshot("s2");
    EXPECT_EQ(countsOf(s2, "IRON_PLATE").first, 5L);
    const auto platesInMachine = [&] {
        std::uint32_t n = 0;
        for (const ItemStack& s : reg.get<C_RecipeProcessing>(machine).m_inputs)
            if (s.getIT()->getTypeEnum() == "IRON_PLATE")
                n += s.getNb();
        return n;
    };

    // The storage's slots filled with full stacks of plates: the real server refuses the refund of another
    // recipe, and the machine keeps its recipe and its plates.
    const std::uint32_t filled = fillStorageWith(live, "IRON_PLATE");
    live.snapshot("s2full");
    setRecipe(other);
    EXPECT_EQ(reg.get<C_RecipeProcessing>(machine).m_recipe, platesRecipe);
    EXPECT_EQ(platesInMachine(), 5u);
    EXPECT_EQ(live.local.host.errors(), std::vector<std::string>{tr("Couldn't get back items from the machine")});
    EXPECT_FALSE(scene.hasPendingCriticalRequest());
    const nlohmann::json refused = live.snapshot("s2refused");
    EXPECT_EQ(countsOf(refused, "IRON_PLATE").first, 5L);
    EXPECT_EQ(live.compare("s2full", "s2refused"), 0);
    live.local.host.clear();
    take(live, "IRON_PLATE", filled);

    // Another recipe: the plates come back to the cloud storage.
    const nlohmann::json s2b = live.snapshot("s2b");
    setRecipe(other);
    EXPECT_EQ(reg.get<C_RecipeProcessing>(machine).m_recipe, other);
    const nlohmann::json s3 = live.snapshot("s3");
    EXPECT_EQ(countsOf(s3, "IRON_PLATE").first, 0L);
    EXPECT_EQ(countsOf(s3, "IRON_PLATE").second, countsOf(s2b, "IRON_PLATE").second + 5);
    EXPECT_EQ(live.compare("s2b", "s3"), 0);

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

TEST(ToolboxServer, AnInserterFilterAndTheDestroysGiveBackWhatTheyHeld) {
    land_support::prepareDisplayProcess();
    panels_support::LiveLand live("ines@example.org", "Ines");
    SceneBase& scene = *live.f->scene;
    const gui::Vector2f guiSize = GuiManager::get().getGui().getSize();
    GuiManager::get().getGui().setSize({1280.f, 720.f});
    ecs::registry& reg = scene.getRegistry();
    scene.setPaused(true);

    // An assembling machine, a chest beside it with an inserter each way, and a warehouse further on.
    const long slotsBefore = nbSlot(live);
    ASSERT_GT(slotsBefore, 0L);
    const sf::Vector2i machineTile = live.freeTile({2, 2}, {6, 6});
    const ecs::entity machine = live.payAndBuild({{PresetEntity::BUILDING_ASS, machineTile}}).at(0);
    const sf::Vector2i chestTile = live.freeTile(machineTile + sf::Vector2i(1, 0));
    const ecs::entity chest = live.payAndBuild({{PresetEntity::CHEST, chestTile}}).at(0);
    const ecs::entity warehouse =
        live.payAndBuild({{PresetEntity::WAREHOUSE, live.freeTile(chestTile + sf::Vector2i(2, 0), {5, 5})}}).at(0);
    EXPECT_GT(nbSlot(live), slotsBefore) << "the warehouse's slots were announced";
    const std::vector<ecs::entity> inserters = live.payAndConnect({{chestTile, machineTile}, {machineTile, chestTile}});
    ASSERT_TRUE(reg.valid(machine) && reg.valid(chest) && reg.valid(warehouse));
    ASSERT_EQ(inserters.size(), 2u);
    const ecs::entity carrier = inserters[0];

    // The test's own filling: 10 plates into the chest, a COAL in the first inserter's hand, saved.
    take(live, "IRON_PLATE", 10);
    take(live, "COAL", 1);
    reg.get<C_ItemContainer>(chest).m_inv.addItem(ItemStack(land_support::item("IRON_PLATE"), 10));
    reg.get<C_Inserter>(carrier).m_itmdTransmitting = land_support::item("COAL");
    scene.cloudSaveLand();
    ASSERT_TRUE(live.pump());

    // The filter set on the carrying inserter: its COAL comes back first.
    const nlohmann::json s0 = live.snapshot("s0");
    EXPECT_EQ(countsOf(s0, "COAL").first, 1L);
    scene.getToolbox().selectEntities({carrier}, false);
    scene.getToolbox().inserterChangeItmd();
    const auto chooser = topLayer<SelectItmdInserter>();
    ASSERT_TRUE(chooser);
    chooser->onSelect.emit(chooser.get(), std::optional<ItemTypeMetaData>(land_support::item("IRON_PLATE")));
    ASSERT_TRUE(live.pump());
    EXPECT_FALSE(reg.get<C_Inserter>(carrier).m_itmdTransmitting);
    EXPECT_EQ(reg.get<C_Inserter>(carrier).m_itmdAccepted, std::optional(land_support::item("IRON_PLATE")));
    const nlohmann::json s1 = live.snapshot("s1");
    EXPECT_EQ(countsOf(s1, "COAL"), std::make_pair(0L, countsOf(s0, "COAL").second + 1));
    EXPECT_EQ(live.compare("s0", "s1"), 0);

    const auto idOf = [&](ecs::entity e) { return reg.get<C_FromPresetEntity>(e).m_id.value(); };
    const std::set<std::uint32_t> destroyedIds{idOf(chest), idOf(inserters[0]), idOf(inserters[1]), idOf(warehouse)};
    const std::uint32_t machineId = idOf(machine);
    std::set<std::uint32_t> saved = savedIds(live);
    for (const std::uint32_t id : destroyedIds)
        EXPECT_TRUE(saved.count(id)) << id;
    const auto destroy = [&](ecs::entity e) {
        scene.getToolbox().selectEntities({e}, false);
        scene.getToolbox().askDestroy();
        const auto dialog = topLayer<DialogWindowChoice>();
        ASSERT_TRUE(dialog);
        dialog->onChoice.emit(dialog.get(), 0u);
        ASSERT_TRUE(live.pump());
    };

    // The chest with both its inserters: its plates and the three buildings come back.
    destroy(chest);
    EXPECT_FALSE(reg.valid(chest) || reg.valid(inserters[0]) || reg.valid(inserters[1]));
    EXPECT_TRUE(reg.valid(machine));
    const nlohmann::json s2 = live.snapshot("s2");
    EXPECT_EQ(countsOf(s2, "IRON_PLATE"), std::make_pair(0L, countsOf(s1, "IRON_PLATE").second + 10));
    EXPECT_EQ(live.compare("s1", "s2"), 0);

    // The warehouse: its building comes back and its slots go.
    destroy(warehouse);
    EXPECT_FALSE(reg.valid(warehouse));
    live.snapshot("s3");
    EXPECT_EQ(live.compare("s2", "s3"), 0);
    EXPECT_EQ(nbSlot(live), slotsBefore);

    saved = savedIds(live);
    for (const std::uint32_t id : destroyedIds)
        EXPECT_FALSE(saved.count(id)) << id;
    EXPECT_TRUE(saved.count(machineId));
    EXPECT_TRUE(live.local.host.errors().empty());
    EXPECT_EQ(live.local.host.loginReturns(), 0);

    GuiManager::get().getGui().setSize(guiSize);
}

} // namespace
