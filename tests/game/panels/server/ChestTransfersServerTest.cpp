// A fresh account pays and builds one chest on its main land, then moves plates between the chest and the cloud
// storage through the chest group, has a move refused by the real server, and destroys some. After each step the
// server's state is read with curl and scripts/land-items, never the client's view.
#include "panels/LiveLand.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Systems/InfoWindowChest.hpp"

#include <gui/Group.hpp>
#include <gui/Panel.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>

namespace {

using panels_support::countsOf;

// The tile of that item in a grid, toggled as a click does.
bool toggleItem(InventoryList& list, const std::string& id) {
    const auto& shown = list.getListDisplayed();
    for (const auto& d : shown)
        if (d.data.getIT()->getTypeEnum() == id) {
            list.onClick.emit(&list, gui::Vector2f(d.picText.getPosition().x + 2.f, d.picText.getPosition().y + 2.f));
            return true;
        }
    return false;
}

// The plates of the chest in the server's save.
long chestPlates(const nlohmann::json& snapshot) {
    return countsOf(snapshot, "IRON_PLATE").first;
}

TEST(ChestTransfersServer, PlatesMoveBetweenTheChestAndTheCloudStorageAndNoneIsLost) {
    land_support::prepareDisplayProcess();
    panels_support::LiveLand live("cleo@example.org", "Cleo");
    SceneBase& scene = *live.f->scene;
    const gui::Vector2f guiSize = GuiManager::get().getGui().getSize();
    GuiManager::get().getGui().setSize({1280.f, 720.f});

    const ecs::entity chest = live.payAndBuild({{PresetEntity::CHEST, live.freeTile({2, 2})}}).at(0);
    ASSERT_TRUE(scene.getRegistry().valid(chest));
    scene.selectEntity(chest);
    const auto group = std::dynamic_pointer_cast<gui::Group>(scene.getInfoWindow().getWidget());
    ASSERT_TRUE(group);
    const auto slider = group->get<gui::Slider>("sliderPercentage");
    const auto grid = group->get<InventoryList>("itemContainer");
    ASSERT_TRUE(slider && grid);

    // Cloud to chest: the starter's 50 plates at 40 %.
    const nlohmann::json s0 = live.snapshot("s0");
    EXPECT_EQ(countsOf(s0, "IRON_PLATE"), std::make_pair(0L, 50L));
    slider->setValue(40);
    Systems::InfoWindowChest::itemContainerCloudToChest(chest, scene, scene.getRegistry());
    ASSERT_TRUE(live.pump());
    std::shared_ptr<InventoryList> popupGrid;
    for (const auto& w : GuiManager::get().getGui().getWidgets())
        if (auto panel = std::dynamic_pointer_cast<gui::Panel>(w))
            if (auto list = panel->get<InventoryList>("cloudStorageGrid"))
                popupGrid = list;
    ASSERT_TRUE(popupGrid);
    ASSERT_TRUE(toggleItem(*popupGrid, "IRON_PLATE"));
    ASSERT_TRUE(live.pump());
    const nlohmann::json s1 = live.snapshot("s1");
    EXPECT_EQ(countsOf(s1, "IRON_PLATE"), std::make_pair(20L, 30L));
    EXPECT_EQ(live.compare("s0", "s1"), 0);

    // Chest to cloud: 7 of the 20 (35 %).
    slider->setValue(35);
    ASSERT_TRUE(toggleItem(*grid, "IRON_PLATE"));
    Systems::InfoWindowChest::itemContainerChestToCloud(chest, scene, scene.getRegistry());
    ASSERT_TRUE(live.pump());
    const nlohmann::json s2 = live.snapshot("s2");
    EXPECT_EQ(countsOf(s2, "IRON_PLATE"), std::make_pair(13L, 37L));
    EXPECT_EQ(live.compare("s1", "s2"), 0);

    // Fill the storage: plates topping up part-filled stacks take no slot, so fill whole stacks of 100 until every
    // slot is used.
    for (int i = 0; i < 200; ++i) {
        const nlohmann::json storage = nlohmann::json::parse(
            panels_support::curlPost(live.server.process(), live.account.jwt, MapService::kGetStorage), nullptr, false);
        ASSERT_TRUE(storage.is_object());
        long plates = 0;
        for (const auto& s : storage["storage"]["stacks"])
            if (s["is"]["item_type_meta_data"]["item_enum"] == "IRON_PLATE")
                plates += s["is"]["nb"].get<long>();
        const bool full = storage["storage"]["stacks"].size() >= storage["storage"]["nb_slot"].get<std::size_t>();
        if (full && plates % 100 == 0)
            break;
        const long add = plates % 100 == 0 ? 100 : 100 - plates % 100;
        Inventory inv;
        inv.addItem(ItemStack(land_support::item("IRON_PLATE"), static_cast<std::uint32_t>(add)));
        const std::string reply = live.post(MapService::kAddAvailableItemsInStorage, nlohmann::json{{"inv", inv}});
        ASSERT_EQ(reply.find("error"), std::string::npos) << reply;
    }

    // Chest to cloud refused by the server: the chest keeps its plates.
    const nlohmann::json s3 = live.snapshot("s3");
    slider->setValue(100);
    ASSERT_TRUE(toggleItem(*grid, "IRON_PLATE"));
    Systems::InfoWindowChest::itemContainerChestToCloud(chest, scene, scene.getRegistry());
    ASSERT_TRUE(live.pump());
    EXPECT_EQ(live.local.host.errors(), std::vector<std::string>{tr("Can't add items in storage")});
    EXPECT_EQ(scene.getRegistry().get<C_ItemContainer>(chest).m_inv.getItemsWithConstraint().at(0).getNb(), 13u);
    const nlohmann::json s4 = live.snapshot("s4");
    EXPECT_EQ(chestPlates(s4), 13);
    EXPECT_EQ(live.compare("s3", "s4"), 0);

    // Destroy 5 of the 13 (39 %), confirmed.
    slider->setValue(39);
    grid->deselectNoCallbacks();
    ASSERT_TRUE(toggleItem(*grid, "IRON_PLATE"));
    Systems::InfoWindowChest::itemContainerDestroyItem(chest, scene, scene.getRegistry());
    std::shared_ptr<DialogWindowChoice> dialog;
    for (const auto& w : GuiManager::get().getGui().getWidgets())
        if (auto d = std::dynamic_pointer_cast<DialogWindowChoice>(w))
            dialog = d;
    ASSERT_TRUE(dialog);
    dialog->onChoice.emit(dialog.get(), 0);
    ASSERT_TRUE(live.pump());
    const nlohmann::json s5 = live.snapshot("s5");
    EXPECT_EQ(chestPlates(s5), 8);
    EXPECT_EQ(live.compare("s4", "s5", {"IRON_PLATE=-5"}), 0);
    EXPECT_NE(live.compare("s4", "s5"), 0);
    EXPECT_EQ(live.local.host.loginReturns(), 0);

    GuiManager::get().getGui().setSize(guiSize);
}

} // namespace
